// The one view of the program and the controller of the analysis: the
// AnalysisState (handlers use its fields by name), the picture source, the
// result panels and the Platform it reaches the window system through.
// A handler only stores and asks for a repaint; the paint that follows
// (OnDraw) completes capture cycles: references end, distances and angles
// are evaluated and logged there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/kinematics.h"
#include "analysis/measurements.h"
#include "image/avi_source.h"
#include "image/canvas.h"
#include "image/dib_image.h"
#include "image/still_read_ahead.h"
#include "tracking/point_tracker.h"
#include "view/commands.h"
#include "view/dialogs.h"
#include "view/follow_memory.h"
#include "view/platform.h"
#include "view/recent_files.h"
#include "view/scaled_picture.h"
#include "view/view_transform.h"

// What the picture area shows. The values are the ones the state dump prints.
enum class SourceKind : int { None = 10, Film = -1, Jpeg = 0, Bmp = 1 };

class CVorView : public AnalysisState {
public:
    explicit CVorView(Platform& platform);
    ~CVorView();
    CVorView(const CVorView&) = delete;
    CVorView& operator=(const CVorView&) = delete;

    // ---- picture source (declared right after the analysis state) ----
    SourceKind m_sourceKind = SourceKind::None;
    int m_videoFrame = 0;
    std::string m_imagePath;  // lower-cased: decides the type; what dump shows
    // The same path as the user chose it (case kept), stepped alongside
    // m_imagePath: pictures are opened under this name.
    std::string m_imageOpenPath;
    PixelBlock m_pixels;  // bottom-up blue-green-red rows, unpadded
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    FilmSource m_film;  // the open film (SourceKind::Film)
    // What "Seguir" keeps beside the analysis: pictures, exact positions and
    // doubtful points (follow_memory.h). Never saved.
    FollowMemory m_follow;
    // Buffers of the still picture kept between loads and paints: the block a
    // load replaces, reused by a load of the same size, and padded rows for
    // drawing a picture whose own rows are not (see PaintStillPicture). Every
    // load counts a new picture version.
    RecycledPixels m_recycledPixels;
    AlignedRows m_alignedPixels;
    std::uint64_t m_pictureVersion = 0;

    // ---- the view transform: client = picture x scale + offset ----
    // Every stored point is in pixels of the picture shown (client pixels
    // when none is open, the identity). Fitted on open and on resize unless
    // the user chose a zoom (m_userZoom).
    ViewTransform m_viewTransform;
    bool m_userZoom = false;
    // True once "Origen" or a loaded coordinates file placed the origin;
    // until then it follows the picture's bottom-left corner.
    bool m_originChosen = false;
    // The picture as shown at the current transform (view_transform.h).
    ScaledPicture m_scaledPicture;
    // A still picture scaled while it was decoded, and the picture version
    // it belongs to.
    ScalingWhileMade m_stillScaling;
    std::uint64_t m_stillScaledVersion = 0;
    // The members of a sequence read ahead while one is shown. A member taken
    // from there comes with its scaled rows (for the picture version
    // m_aheadScaledVersion) and the stamp of its file, so that a step back to
    // it can take it again as long as its file stays as it was.
    StillReadAhead m_stillAhead;
    StillPicture m_aheadShown;  // its pixels are m_pixels' (moved there)
    std::uint64_t m_aheadScaledVersion = 0;
    bool m_shownFromAhead = false;
    std::string m_aheadShownPath;
    StillKind m_aheadShownKind = StillKind::Jpeg;
    FileStamp m_aheadShownStamp;

    // ---- result panels (live as long as the view) ----
    CMeasureResultsDlg m_resultsPanel;
    CTakeoffDataDlg m_takeoffPanel;

    // ---- window system ----
    Platform& m_platform;
    Platform& GetPlatform() { return m_platform; }

    // ---- files opened lately, kept in the profile (recent_files.h) ----
    RecentFileList m_recentFiles;
    // Opens entry `index` of "Recientes" as it was opened before (57616 + index).
    void OnOpenRecent(int index);

    // ---- recovery (session_state.h) ----
    // Opens `openPath` again as the source of a restored session: a film
    // (as "Abrir Video" or as "Abrir Grafico" opened it) at `frame`, or a
    // still picture by the graphic rules; `pictureHeld` says whether a still
    // picture was shown. The readers say why a file no longer opens.
    void ReopenSource(SourceKind kind, const std::string& openPath, int frame, bool filmByVideo,
                      bool pictureHeld);

    // ---- repaint requests ----
    // m_redrawImage = 1, then m_screenRect invalidated (with or without erase).
    void FullRedraw(bool erase = true);
    // The square (x - 2, y - 2)-(x + 2, y + 2) invalidated with erase.
    void PointRepaint(Point p);

    // ---- view transform (zoom.cpp) ----
    // The size of the picture shown (false, 0 x 0, when none is).
    bool ShownPictureSize(int& w, int& h) const;
    // Client point of a stored point, and the stored point under a click.
    Point ToClient(Point p) const { return m_viewTransform.ToClient(p); }
    Point ToPicture(Point c) const { return m_viewTransform.ToPicture(c); }
    // After a picture was opened, stepped or closed: a new picture (or one of
    // another size) is fitted; the default origin follows the picture.
    void PictureChanged(bool opened);
    // The origin until one is placed: the bottom-left corner of the picture
    // shown, or of the screen when none is.
    Point DefaultOrigin() const;
    // The client area changed size (the window was resized).
    void OnSize();
    void OnFitWindow();   // 32808 Ctrl+0 "Ajustar a la ventana"
    void OnActualSize();  // 32809 Ctrl+1 "Tamaño real"
    void OnZoomIn();      // 32810 Ctrl++ "Ampliar", about the centre
    void OnZoomOut();     // 32811 Ctrl+- "Reducir"
    // The wheel turned `notches` (positive zooms in) with the pointer at
    // `client`: zoom about the pointer.
    void OnMouseWheel(int notches, Point client);
    // The picture moved by (dx, dy) client pixels (middle drag, scroll bars).
    void PanView(double dx, double dy);

    // ---- command routing (menu, toolbar, accelerators) ----
    // Runs the handler of `id`; ids without a handler do nothing.
    void OnCommand(int id);
    // The command-UI update rule: false only for an armed mode's own command.
    bool IsCommandEnabled(int id) const;

    // ---- mouse ----
    void OnLButtonDown(unsigned keyFlags, Point p);
    void OnLButtonUp(unsigned keyFlags, Point p);
    void OnRButtonDown(unsigned keyFlags, Point p);
    void OnMouseMove(unsigned keyFlags, Point p);
    // Pane 1: the picture point p from the origin, in pixels and in the
    // units of the references (the last of them kept for the printed page).
    void ShowPointerReadout(Point p);

    // ---- painting and printing ----
    void OnDraw(Canvas& canvas);
    // Document change notification: whole client area, erase, no picture.
    void OnUpdate();
    // The results page on `page` (twips, y up); `printableWidthMm` is the
    // printable width the printer reports, in whole millimetres.
    void OnPrint(Canvas& page, int printableWidthMm);
    // W, the page units per picture pixel in the page's frame: W0 of the
    // printable width, made smaller (a whole number, at least 1) until the
    // picture shown fits the frame; W0 with no picture.
    int PagePictureScale(int printableWidthMm) const;
    // "Imprimir la imagen" (settings dialog): the page shows the picture
    // under the figures.
    int m_printPicture = 1;
    // The private window message 0x4CA: answered with 1.
    long OnPrivateMessage() { return 1; }

    // ---- mode commands (capture.cpp) ----
    void OnViewCg();          // 32768 "Ver CG"
    void OnScaleX();          // 32769 "Escala x"
    void OnScaleY();          // 32770 "Escala y"
    void OnDistance();        // 32771 "Dis"
    void OnAngleRef();        // 32772 "Ref"
    void OnAngle2();          // 32773 "Ang2"
    void OnAngle3();          // 32774 "Ang3"
    void OnDigitize21();      // 32775 "Cg 21"
    void OnDigitize13();      // 32776 "Cg 13"
    void OnScaleX1();         // 32777 "Escala x1"
    void OnScaleY1();         // 32778 "Escala y1"
    void OnDistance1();       // 32779 "Dis1"
    void OnMarkTrajectory();  // 32780 "Marcar"
    void OnFixedPoint();      // 32787 Ctrl+Alt+P "Punto Fijo"
    void OnOrigin();          // 32793 "Origen"

    // ---- editing keys, deletes, resets, dialogs (editing.cpp) ----
    void OnNextLandmark();        // 106 Right
    void OnPreviousLandmark();    // 107 Left
    void OnTrajectoryForward();   // 32784 Down
    void OnTrajectoryBack();      // 32785 Up
    void OnNextTrajectory();      // 32789 Ctrl+T
    void OnPreviousTrajectory();  // 32832 Ctrl+R
    void OnDeleteFigure();        // 32788 "Borrar anterior"
    void OnResetReferences();     // 32790 "IniRef"
    void OnResetData();           // 32791 "IniDat"
    void OnFigureVisibility();    // 117 "Vision Monos"
    void OnFrameRate();           // 32792 "N Frames"
    void OnSettings();            // 32794 "Configuracion"
    void OnTakeoffPanel();        // 32797 F1
    void OnHelp();                // 57669 "Ayuda"
    void OnBackgroundColor();     // 32802 "Color de Fondo"
    void OnAppAbout();            // 57664 "informacion"

    // ---- flight fit (flight.cpp) ----
    void OnTrayCubic();  // 32782 "Tray Cubic"

    // ---- pictures and films (pictures.cpp) ----
    void OnOpenGraphic();    // 32804
    void OnCloseGraphic();   // 32805
    void OnNextImage();      // 32799 "Avance", Space
    void OnPreviousImage();  // 32800 "Retroceso"
    void LoadBmpPicture(const std::string& path);
    // m_imageOpenPath into m_pixels; false (the reader has told the user
    // why) when it cannot be read.
    bool LoadJpegPicture();
    void ForgetPictureSize();  // m_imageWidth, m_imageHeight = 0 after a refused file
    void RecyclePicture();
    // The member m_imageOpenPath names, taken from the read-ahead when it was
    // read there and its file is as it was; false when it was not (nothing
    // has changed then: the caller reads it).
    bool TakeReadAhead();
    // One step to the next member of the sequence (the one before it when
    // not `forward`): taken from the read-ahead or read, and the read-ahead
    // moved on. False when the member could not be read (the reader has
    // told the user why; nothing is to be redrawn).
    bool StepStill(bool forward);
    // Has the members after the one shown (before it, stepping back) read
    // ahead, and the one just left kept; stops the read-ahead without a
    // sequence picture on show.
    void ReadAheadFrom(bool forward);
    // Drops what was read ahead (the source closes or changes).
    void StopReadAhead();

    // ---- films from phones and cameras (video.cpp) ----
    void OnOpenVideo();  // 32806 "Abrir Video"
    // Opens `path` as the command line or a drop on the window does: a film
    // by its extension (.mp4, .mov, .m4v, .mkv, .avi) as "Abrir Video" does,
    // anything else by the rules of "Abrir Grafico", without a dialog.
    void OpenPath(const std::string& path);
    // True when the extension of `path` names a film "Abrir Video" opens.
    static bool IsVideoPath(const std::string& path);

    // ---- unsaved work (unsaved_work.cpp) ----
    // True when the analysis holds work "Grabar" has not kept: it differs
    // from the state of the last save or load (or start), or was marked so.
    bool IsModified() const;
    // false: the state now counts as saved; true: it counts as unsaved until
    // the next save or load, whatever it holds.
    void SetModifiedFlag(bool modified);
    // Before work would be lost: asks "¿Desea guardar los cambios?" when
    // there is unsaved work. True to go on: nothing to save, "No", or "Sí"
    // and the save succeeded.
    bool SaveModified();

    // ---- the film's timeline (timeline.cpp) ----
    // The last frame the timeline reaches: a film of "Abrir Video" its own
    // last one (-1 while not known), one of "Abrir Grafico" frame 500 or its
    // last if that comes first; -1 when no film is open.
    int LastFrame() const;
    bool AtLastFrame() const;
    // Goes to `frame`, held to the frames the film reaches, as the timeline
    // does; nothing when no film is open.
    void GoToFrame(int frame);
    // `frame` held to the frames the film reaches, as GoToFrame holds it.
    int FrameWithinReach(int frame) const;
    void OnFirstFrame();  // 32816 Home "Primer fotograma"
    void OnLastFrame();   // 32817 End "Último fotograma"
    void OnGoToFrame();   // 32812 Ctrl+J "Ir a fotograma"
    // Pane 5 while a film is shown.
    std::string FramePaneText() const;
    // True for a film opened with "Abrir Video" (its own frame range).
    bool m_filmByVideo = false;

    // ---- files (coordinates.cpp, export.cpp) ----
    void OnSaveCoordinates();  // 103 "Grabar" (Digitalizacion)
    // "Grabar" with its dialog: true when both files were written.
    bool SaveCoordinatesAs();
    void OnLoadCoordinates();  // 104 "Recuperar"
    // "Recuperar" after its dialog: true when `path` was loaded; a file that
    // cannot be opened is said so.
    bool LoadCoordinatesChosen(const std::string& path);
    void OnSaveResults();  // 32781 "Grabar" (Trayectorias)
    void OnExportCsv();    // 32814 "Exportar CSV"

    // ---- kinematics (kinematics.cpp) ----
    // True once the flight-times dialog was confirmed with OK in this
    // analysis ("IniDat" starts a new one): its times are then the figures'.
    bool m_flightTimesConfirmed = false;
    // The film frame each figure and trajectory point was completed on and
    // that frame's presentation time in seconds; -1 when it was not marked
    // on a film (or the film gives no time). Kept as the point was stored, so
    // another film opened later does not change them.
    struct FilmStamp {
        int frame = -1;
        double seconds = -1.0;
    };
    std::array<FilmStamp, kMaxFigures> m_figureStamps{};
    std::vector<FilmStamp> m_trajectoryStamps =
        std::vector<FilmStamp>(kMaxTrajectories * kTrajectorySlots);
    // The stamp of the picture shown now.
    FilmStamp ShownStamp() const;
    // How the figures were timed forgotten (a reset or a load): the stamps
    // of figures and trajectory points, and the flight times confirmed.
    void ForgetTiming();
    // "Imprimir gráficas" of the settings: the results page is followed by a
    // page with the centre-of-gravity and knee-angle plots. Off by default.
    int m_printPlots = 0;
    // What the plots say of their time base (the window and the page).
    static std::string TimeBaseText(TimeBase base, int framesPerSecond);
    // The time of the trajectories where it is not the figures' (a
    // trajectory marked on a film is timed by its frames), else empty.
    static std::string TrajectoryTimeText(const Kinematics& k, int framesPerSecond);
    // Pages the results print takes: 1, or 2 with the plots.
    int PrintPageCount() const { return m_printPlots != 0 ? 2 : 1; }
    // The second page: the plots, in twips as the first page.
    void OnPrintPlots(Canvas& page, int printableWidthMm);
    // The time of each figure: the typed times once confirmed, else the
    // presentation time of the film frame the figure was completed on, else
    // the figure index over the "N Frames" rate.
    FigureClock Clock() const;
    // The kinematics of the analysis as it stands (plots, CSV).
    Kinematics ComputeKinematicsNow() const;

    // ---- tracking (follow.cpp) ----
    void OnFollow();  // 32807 "Seguir", F2
    // 32815 "Siguiente dudoso", Tab: the next doubtful landmark of the last
    // proposed figure becomes the one the next click places.
    void OnNextDoubtful();
    // Whether the paint draws figure k: visible, or the figure "Seguir" just
    // proposed, on the picture it was proposed on.
    bool FigureDrawn(int k) const;

private:
    // "Abrir Grafico" after its dialog: the chosen path (when `confirmed`)
    // opened by the graphic rules (pictures.cpp). True when it was confirmed
    // and a picture or a film was opened from it.
    bool OpenGraphicChosen(bool confirmed, const std::string& chosen);
    // "Abrir Video" after its dialog (video.cpp): true when the film opened.
    bool OpenVideoChosen(const std::string& chosen);
    // Paint steps (paint.cpp).
    void PaintStatusTexts();
    void PaintTrajectories(Canvas& canvas);
    void PaintLastClickMarkers(Canvas& canvas);
    void PaintCompletions(Canvas& canvas);
    void PaintFigures(Canvas& canvas);
    void PaintStillPicture(Canvas& canvas);
    // The picture shown, at `scale` page units per pixel, into the page's
    // frame (printing.cpp).
    void PrintPicture(Canvas& page, int scale);
    // The 20 head-outline vertices of figure k into m_headOutline[k]: a circle
    // of radius 0.4 x gonion-vertex around their midpoint, step 0.3142 rad
    // (held in single precision on the printed page), truncated toward zero.
    void StoreHeadOutline(int k, bool singlePrecisionStep);
    // Capture helpers (capture.cpp).
    void SetModesIdle(const int* keep, bool includeCgHidden);
    void ScaleCommand(ReferenceAxis axis);
    void CaptureFigureClick(Point p, bool reduced);
    // The trajectory click: stores p into the active trajectory; returns the
    // slot written.
    int StoreTrajectoryPoint(Point p);
    // Tracking helpers (follow.cpp).
    void FollowFigure(bool reduced);
    void FollowTrajectory();
    bool FollowPictures(const FollowPlace& from, const char* noFromText, FollowPlace& shown,
                        const GreyPicture*& before, const GreyPicture*& now);
    // "Avance" on a film (timeline.cpp).
    void StepFilmForward();
    bool TrackOntoShownPicture(const FollowPlace& from, const char* noFromText,
                               const std::vector<TrackPoint>& starts,
                               std::vector<TrackedPoint>& tracked);
    // The grey of the picture shown now, held in the cache, and where it
    // stands in the client area; false when no picture is shown.
    bool ShownFollowPicture(FollowPlace& place);
    FollowPictureKey ShownPictureKey() const;
    void RememberFigurePicture(int figure);
    void RememberTrajectoryPicture(int trajectory, int slot);
    void PaintDoubtfulMarks(Canvas& canvas);
    void PaintFollowReport();
    // How the picture shown is centred at 1:1 (still pictures and films differ).
    PictureKind ShownPictureKind() const;
    // The transform a picture of this size is fitted with now.
    void FitView();
    // A new transform (`chosen` by the user: kept on resize), redrawn.
    void SetTransform(const ViewTransform& t, bool chosen);
    void ZoomBy(double factor, double aboutX, double aboutY);
    // Pans a zoomed view so that picture point `p` is well inside it (centred
    // when it was out of sight or near an edge); a view that shows it already
    // stays as it is.
    void BringIntoView(Point p);
    int m_viewPictureWidth = 0;  // the picture size the transform was made for
    int m_viewPictureHeight = 0;
    // The work fingerprint (unsaved_work.cpp) of the last save or load.
    std::uint64_t WorkFingerprint() const;
    std::uint64_t m_savedWork = 0;
    bool m_markedModified = false;
    int m_followReport = -1;  // doubtful points to show in pane 2 at the next paint
    bool CaptureArmed() const { return m_idleDigitize21 == 0 || m_idleDigitize13 == 0; }
};
