// "Tray Cubic": the times dialog, then the flight fit of the analysis layer,
// then what the user is told, then the take-off panel.
#include "analysis/flight_fit.h"
#include "base/c_locale.h"
#include "view/view.h"

namespace {

constexpr const char* kNoUniqueSolution = "No existe soluci\xC3\xB3n Unica";
constexpr const char* kBadScale =
    "La escala seleccionada no es correcta. \n Se usar\xC3\xA1 escala 1:1";

}  // namespace

void CVorView::OnTrayCubic() {
    // Set before anything can return early: after Cancel, or with too few figures, the fit stays
    // marked invalid, whatever an earlier run had found.
    m_fitInvalid = 1;
    const FlightScale scale = FlightFitScale(*this);
    if (scale.fallback)
        m_platform.MessageBox(kBadScale);

    // The times and the sex.
    CFlightTimesDlg dlg;
    if (m_platform.DoModal(dlg) != DialogResult::Ok)
        return;
    for (int i = 0; i < kMaxFigures; ++i)
        m_figureTime[i] = CAtof(dlg.m_timeText[i]);
    m_flightTimesConfirmed = true;
    // Button 0 is stored as 1 and button 1 as 0, the same swap as in OnSettings. It must come
    // before the calls below, which work from the view's state.
    m_cgSex = dlg.m_sexChoice == 0 ? 1 : 0;
    if (m_activeFigure >= 1)
        ComputeFigureCg(*this, m_activeFigure);

    const FlightFit fit = ComputeFlightFit(*this, scale.scale);
    const int leftOut = IncompleteVisibleFigures(*this);
    if (leftOut > 0)
        m_platform.SetPaneText(
            0, FormatCLocale("%d figuras sin completar no entran en el ajuste", leftOut));
    // Leaves before the coefficients are copied, so the earlier ones stay in place, but with
    // m_fitInvalid still 1.
    if (fit.tooFewFigures) {
        m_platform.MessageBox(kNoUniqueSolution);
        return;
    }
    // One message for each pass that found no solution: two such passes give two boxes, and the
    // results are still taken over.
    for (int i = 0; i < fit.passesWithoutSolution; ++i)
        m_platform.MessageBox(kNoUniqueSolution);
    m_fitInvalid = fit.fitInvalid;
    m_flightPathCoef = fit.flightPathCoef;
    m_verticalCoef = fit.verticalCoef;
    m_horizontalCoef = fit.horizontalCoef;

    if (!m_platform.PanelExists(PanelId::TakeoffData))
        m_platform.CreatePanel(PanelId::TakeoffData, m_takeoffPanel);
    m_platform.ShowPanel(PanelId::TakeoffData, true);
    // Three decimals are shown, so 4.2 reads "4.200". The texts reach the controls only with the
    // UpdateData call below.
    m_takeoffPanel.m_vxText = FormatCLocale("%5.3f", fit.takeoff.vx);
    m_takeoffPanel.m_vyText = FormatCLocale("%5.3f", fit.takeoff.vy);
    m_takeoffPanel.m_angleText = FormatCLocale("%5.3f", fit.takeoff.angle);
    m_platform.UpdateData(PanelId::TakeoffData, m_takeoffPanel, false);
}
