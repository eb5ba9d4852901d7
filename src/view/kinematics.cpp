// The times of the figures and the kinematics the plots window and "Exportar
// CSV" show; the computations themselves live in the analysis layer.
#include "analysis/kinematics.h"

#include "base/c_locale.h"
#include "files/kinematics_csv.h"
#include "files/safe_file_writer.h"
#include "view/view.h"

FigureClock CVorView::Clock() const {
    return StateClock(*this, m_flightTimesConfirmed);
}

Kinematics CVorView::ComputeKinematicsNow() const {
    return ComputeKinematics(*this, Clock());
}

std::string CVorView::TimeBaseText(TimeBase base, int framesPerSecond) {
    switch (base) {
        case TimeBase::FlightTimes:
            return "Tiempo: los tiempos escritos en \"Calculo de trayectorias\" (Tray Cubic).";
        case TimeBase::FilmStamps:
            return "Tiempo: el instante de cada fotograma del v\xC3\xAD"
                   "deo en que se complet\xC3\xB3 "
                   "la figura.";
        case TimeBase::FrameRate:
            break;
    }
    return FormatCLocale(
        "Tiempo: n\xC3\xBAmero de figura / N Frames (%d por segundo), figura 1 en "
        "0 s; los tiempos escritos en Tray Cubic se usan en su lugar.",
        framesPerSecond);
}

void CVorView::OnExportCsv() {
    const std::string path = m_platform.FileDialog(
        FileDialogOptions{false, "csv", "", "CSV (*.csv)|*.csv||",
                          LastDialogFolder(m_platform, DialogFolder::Results)});
    if (path.empty())
        return;
    RememberDialogFolder(m_platform, DialogFolder::Results, path);
    const CsvExportResult result = WriteKinematicsCsv(ComputeKinematicsNow(), path);
    if (!result.written)
        m_platform.MessageBox(SaveFailureMessage(result.failedPath, result.error));
}
