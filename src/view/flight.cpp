// "Tray Cubic": the flight-phase fit of the visible figures' centres of
// gravity. Three least-squares passes (flight path, vertical motion with
// g = 9.81, horizontal motion) and the take-off values in the take-off
// panel. A pass stores its coefficients only while m_fitInvalid is 0, and
// m_fitInvalid becomes 0 once a pass has found a pivot.
#include <cmath>

#include "base/c_locale.h"
#include "view/display_text.h"
#include "view/view.h"

namespace {

constexpr const char* kNoUniqueSolution = "No existe soluci\xC3\xB3n Unica";
constexpr const char* kBadScale =
    "La escala seleccionada no es correcta. \n Se usar\xC3\xA1 escala 1:1";
constexpr double kDegreesPerRadian = 57.29577951308239;

}  // namespace

void CVorView::OnTrayCubic() {
    // Step 1.
    m_fitInvalid = 1;

    // Step 2: scale factors of reference 0, with the borrowing of one axis.
    double sx = m_refLengthX;
    int dx = m_refPointsX[1].x - m_refPointsX[0].x;
    double sy = m_refLengthY;
    int dy = m_refPointsY[1].y - m_refPointsY[0].y;
    if (!(m_refLengthY >= 0.0001)) {
        dy = dx;
        sy = m_refLengthX;
    }
    if (!(m_refLengthX >= 0.0001)) {
        dx = dy;
        sx = sy = m_refLengthY;
    }
    if (dx == 0 || dy == 0 || sx == 0.0 || sy == 0.0) {
        m_platform.MessageBox(kBadScale);
        sx = sy = 1.0;
        dx = dy = 1;
    }

    // Step 3: times and sex.
    CFlightTimesDlg dlg;
    if (m_platform.DoModal(dlg) != DialogResult::Ok)
        return;
    for (int i = 0; i < kMaxFigures; ++i)
        m_figureTime[i] = CAtof(dlg.m_timeText[i]);
    m_cgSex = dlg.m_sexChoice == 0 ? 1 : 0;
    if (m_activeFigure >= 1)
        ComputeFigureCg(*this, m_activeFigure);

    // Step 4: the data of the three passes, from the visible figures in order.
    double realX[kMaxFigures];
    double realY[kMaxFigures];
    double times[kMaxFigures];
    const AxisScale scale{sx, dx, sy, dy};
    int n = 0;
    for (int i = 0; i < kMaxFigures; ++i) {
        if (m_figureVisible[i] == 0)
            continue;
        const RealPoint real = ToRealUnits(m_figureCg[i], m_origin, scale);
        realX[n] = real.x;
        realY[n] = real.y;
        times[n] = m_figureTime[i];
        ++n;
    }
    if (n < 3) {
        m_platform.MessageBox(kNoUniqueSolution);
        return;
    }
    double heightPlusGravity[kMaxFigures];
    for (int i = 0; i < n; ++i)
        heightPlusGravity[i] = realY[i] + 4.905 * (times[i] * times[i]);

    // Steps 5 to 7, pass by pass.
    auto pass = [&](const double* xs, const double* ys, int degree, std::array<double, 4>& target,
                    int stored) {
        const PolyFitResult fit = FitPolynomial(xs, ys, n, degree);
        if (fit.reachedElimination)
            m_fitInvalid = 0;
        if (fit.missingPivot)
            m_platform.MessageBox(kNoUniqueSolution);
        if (m_fitInvalid == 0) {
            for (int j = 0; j < stored; ++j)
                target[j] = fit.coef[j];
        }
    };
    pass(realX, realY, 2, m_flightPathCoef, 3);
    pass(times, heightPlusGravity, 1, m_verticalCoef, 3);
    pass(times, realX, 1, m_horizontalCoef, 2);

    // Step 8: take-off values.
    if (!m_platform.PanelExists(PanelId::TakeoffData))
        m_platform.CreatePanel(PanelId::TakeoffData, m_takeoffPanel);
    m_platform.ShowPanel(PanelId::TakeoffData, true);
    const double vx = m_horizontalCoef[1];
    const double vy = m_verticalCoef[1] + 9.81 * m_figureTime[0];
    const double angle = std::atan2(vy, vx) * kDegreesPerRadian;
    m_takeoffPanel.m_vxText = FormatCLocale("%5.3f", vx);
    m_takeoffPanel.m_vyText = FormatCLocale("%5.3f", vy);
    m_takeoffPanel.m_angleText = FormatCLocale("%5.3f", angle);
    m_platform.UpdateData(PanelId::TakeoffData, m_takeoffPanel, false);
}
