// Construction, destruction, repaint requests and command routing of the
// view. Every command id of the menu, toolbar and accelerators reaches its
// one handler through OnCommand; ids the view does not handle do nothing.
#include "view/view.h"

#include "image/avi_source.h"

namespace {

// The segment-table row is 0 (female) or 1 (male); anything else read from a
// damaged profile falls back to the default, female.
int SanitizeSex(int value) {
    // Both ends of the profile round trip pass through here: 1 stays 1, while 0, 2 or -1 become 0.
    return value == 1 ? 1 : 0;
}

}  // namespace

// The segment-table sex lives in the profile (section "Window size", key
// "CG", default 0): read when the view is built, written back as the last
// thing the view does.
CVorView::CVorView(Platform& platform)
    : AnalysisState(platform.DesktopRect()),
      m_resultsPanel(this),
      m_takeoffPanel(this),
      m_platform(platform),
      m_recentFiles(platform) {
    // Members are built in the order view.h declares them, so both panels receive `this` before
    // m_platform is bound; their constructors must not reach the platform through the view. That
    // is also why the base class takes the desktop rectangle from the parameter. In this body
    // every member is ready.
    m_cgSex = SanitizeSex(m_platform.GetProfileInt(kProfileSection, kProfileKeyCg, 0));
    // Stores the fingerprint of the empty analysis in m_savedWork. Without it the initial 0 would
    // be compared with a real hash, and IsModified would report work before anything was marked.
    SetModifiedFlag(false);  // a fresh analysis holds nothing to save
}

// Nothing here asks about unsaved work, so SaveModified has to run before the view is destroyed.
// The platform is held by reference and must outlive the view, since each step below calls it or
// may do so.
CVorView::~CVorView() {
    // A film opened by OpenVideoChosen carries a wait notice that captures this view, so it is
    // closed while the view is still whole.
    AviClose(m_film);
    // A panel window may not exist at this point, hence the test. The panel objects are members
    // and are destroyed only after this body, so each window goes before its object.
    if (m_platform.PanelExists(PanelId::MeasureResults))
        m_platform.DestroyPanel(PanelId::MeasureResults);
    if (m_platform.PanelExists(PanelId::TakeoffData))
        m_platform.DestroyPanel(PanelId::TakeoffData);
    m_platform.WriteProfileInt(kProfileSection, kProfileKeyCg, SanitizeSex(m_cgSex));
}

// Only requests the paint. The flag is set before the invalidation, so a paint that follows at
// once already finds it.
void CVorView::FullRedraw(bool erase) {
    m_redrawImage = 1;
    m_platform.InvalidateRect(m_screenRect, erase);
}

// `p` is in picture pixels, but the margin of 2 is in client pixels and does not grow with the
// zoom. At scale 2 and offset 10, a stored x of 30 is drawn at 70, and 68 to 72 is invalidated.
void CVorView::PointRepaint(Point p) {
    // The square around the stored point where it is drawn.
    m_platform.InvalidateRect(BoxAround(ToClient(p), 2), true);
}

// Unlike FullRedraw, this leaves m_redrawImage as it was.
void CVorView::OnUpdate() {
    m_platform.InvalidateAll(true);
}

// Does not consult IsCommandEnabled: a disabled command that still arrives here runs its handler,
// so the caller must do the filtering.
void CVorView::OnCommand(int id) {
    switch (id) {
        case cmd::kViewCg:
            OnViewCg();
            break;
        case cmd::kScaleX:
            OnScaleX();
            break;
        case cmd::kScaleY:
            OnScaleY();
            break;
        case cmd::kDistance:
            OnDistance();
            break;
        case cmd::kAngleRef:
            OnAngleRef();
            break;
        case cmd::kAngle2:
            OnAngle2();
            break;
        case cmd::kAngle3:
            OnAngle3();
            break;
        case cmd::kDigitize21:
            OnDigitize21();
            break;
        case cmd::kDigitize13:
            OnDigitize13();
            break;
        case cmd::kScaleX1:
            OnScaleX1();
            break;
        case cmd::kScaleY1:
            OnScaleY1();
            break;
        case cmd::kDistance1:
            OnDistance1();
            break;
        case cmd::kMarkTrajectory:
            OnMarkTrajectory();
            break;
        case cmd::kFixedPoint:
            OnFixedPoint();
            break;
        case cmd::kOrigin:
            OnOrigin();
            break;
        case cmd::kNextLandmark:
            OnNextLandmark();
            break;
        case cmd::kPreviousLandmark:
            OnPreviousLandmark();
            break;
        case cmd::kTrajectoryForward:
            OnTrajectoryForward();
            break;
        case cmd::kTrajectoryBack:
            OnTrajectoryBack();
            break;
        case cmd::kNextTrajectory:
            OnNextTrajectory();
            break;
        case cmd::kPreviousTrajectory:
            OnPreviousTrajectory();
            break;
        case cmd::kDeleteFigure:
            OnDeleteFigure();
            break;
        case cmd::kResetReferences:
            OnResetReferences();
            break;
        case cmd::kResetData:
            OnResetData();
            break;
        case cmd::kFigureVisibility:
            OnFigureVisibility();
            break;
        case cmd::kFrameRate:
            OnFrameRate();
            break;
        case cmd::kSettings:
            OnSettings();
            break;
        case cmd::kTakeoffPanel:
            OnTakeoffPanel();
            break;
        case cmd::kHelp:
            OnHelp();
            break;
        case cmd::kBackgroundColor:
            OnBackgroundColor();
            break;
        case cmd::kAppAbout:
            OnAppAbout();
            break;
        case cmd::kTrayCubic:
            OnTrayCubic();
            break;
        case cmd::kOpenGraphic:
            OnOpenGraphic();
            break;
        case cmd::kCloseGraphic:
            OnCloseGraphic();
            break;
        case cmd::kOpenVideo:
            OnOpenVideo();
            break;
        case cmd::kNextImage:
            OnNextImage();
            break;
        case cmd::kPreviousImage:
            OnPreviousImage();
            break;
        // Two commands carry the label "Grabar": this one belongs to Digitalizacion and
        // kSaveResults to Trayectorias. SaveModified offers the coordinates save, not the results
        // one.
        case cmd::kSaveCoordinates:
            OnSaveCoordinates();
            break;
        case cmd::kLoadCoordinates:
            OnLoadCoordinates();
            break;
        case cmd::kSaveResults:
            OnSaveResults();
            break;
        case cmd::kExportCsv:
            OnExportCsv();
            break;
        case cmd::kFollow:
            OnFollow();
            break;
        case cmd::kNextDoubtful:
            OnNextDoubtful();
            break;
        case cmd::kGoToFrame:
            OnGoToFrame();
            break;
        case cmd::kFirstFrame:
            OnFirstFrame();
            break;
        case cmd::kLastFrame:
            OnLastFrame();
            break;
        case cmd::kFitWindow:
            OnFitWindow();
            break;
        case cmd::kActualSize:
            OnActualSize();
            break;
        case cmd::kZoomIn:
            OnZoomIn();
            break;
        case cmd::kZoomOut:
            OnZoomOut();
            break;
        default:
            // The recent files occupy a range of ids, both ends included, so they are matched here
            // and not by a case. The third id gives index 2. OnOpenRecent checks the index against
            // the list again, so an id past its end does nothing.
            if (id >= cmd::kRecentFirst && id <= cmd::kRecentLast)
                OnOpenRecent(id - cmd::kRecentFirst);
            break;  // framework commands: nothing the view does
    }
}

// The mode fields hold 1 while idle and 0 while armed, so a mode's command is disabled for as long
// as that mode waits for clicks. A new mode command needs a case here as well as in OnCommand.
bool CVorView::IsCommandEnabled(int id) const {
    switch (id) {
        case cmd::kScaleX:
            return m_idleScaleX == 1;
        case cmd::kScaleY:
            return m_idleScaleY == 1;
        case cmd::kDistance:
            return m_idleDistance == 1;
        case cmd::kAngleRef:
            return m_idleAngleRef == 1;
        case cmd::kAngle2:
            return m_idleAngle2 == 1;
        case cmd::kAngle3:
            return m_idleAngle3 == 1;
        // CaptureArmed reads this field and the next one, with 0 meaning armed, so both places
        // must keep the same convention.
        case cmd::kDigitize21:
            return m_idleDigitize21 == 1;
        case cmd::kDigitize13:
            return m_idleDigitize13 == 1;
        case cmd::kScaleX1:
            return m_idleScaleX1 == 1;
        case cmd::kScaleY1:
            return m_idleScaleY1 == 1;
        case cmd::kDistance1:
            return m_idleDistance1 == 1;
        case cmd::kMarkTrajectory:
            return m_idleTrajectory == 1;
        default:
            // With three entries, offsets 0 to 2 are enabled and offset 3 is not. An empty list
            // disables the whole range.
            if (id >= cmd::kRecentFirst && id <= cmd::kRecentLast)
                return id - cmd::kRecentFirst < static_cast<int>(m_recentFiles.Entries().size());
            // True here does not promise an effect: ids that OnCommand ignores also get it, and so
            // do commands whose handler may find nothing to act on.
            return true;
    }
}
