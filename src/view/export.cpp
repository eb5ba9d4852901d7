// "Trayectorias > Grabar": the data text, HPGL plot or action log, chosen by
// the words "txt", "plt", "log" in the path (src/files/results_export.h).
// The only thing the user sees is the 1:1 scale message of the data text;
// the command requests no repaint.
#include "view/view.h"

#include "files/results_export.h"

void CVorView::OnSaveResults() {
    const std::string path = m_platform.FileDialog(FileDialogOptions{
        false, "", "", "Datos (*.txt)|*.txt|Acciones (*.log)|*.log|Grafico (*.plt)|*.plt||"});
    if (path.empty()) {
        return;
    }
    // Same order as the three tests: the message belongs to the data text and
    // comes before the plot and the log are written.
    if (path.find("txt") != std::string::npos) {
        const DataTextResult data = WriteDataText(*this, path);
        if (data.scaleFallback) {
            m_platform.MessageBox(kExportScaleMessage);
        }
    }
    if (path.find("plt") != std::string::npos) {
        WritePlotFile(*this, path);
    }
    if (path.find("log") != std::string::npos) {
        WriteLogFile(*this, path);
    }
}
