// The times of the figures and the kinematics the plots window and "Exportar
// CSV" show; the computations themselves live in the analysis layer.
#include "analysis/kinematics.h"

#include "files/kinematics_csv.h"
#include "files/safe_file_writer.h"
#include "view/view.h"

FigureClock CVorView::Clock() const {
    return StateClock(*this, m_flightTimesConfirmed);
}

Kinematics CVorView::ComputeKinematicsNow() const {
    return ComputeKinematics(*this, Clock());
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
