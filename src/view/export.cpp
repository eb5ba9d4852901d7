// "Trayectorias > Grabar": the data text, HPGL plot or action log, chosen by
// the words "txt", "plt", "log" in the path (src/files/results_export.h).
// The user sees the 1:1 scale message of the data text, and one message when
// an output could not be written (the old file and the log then stay as they
// were); the command requests no repaint.
#include "view/view.h"

#include "files/results_export.h"
#include "files/safe_file_writer.h"

void CVorView::OnSaveResults() {
    const std::string path = m_platform.FileDialog(FileDialogOptions{
        false, "", "", "Datos (*.txt)|*.txt|Acciones (*.log)|*.log|Grafico (*.plt)|*.plt||",
        LastDialogFolder(m_platform, DialogFolder::Results)});
    if (path.empty()) {
        return;
    }
    RememberDialogFolder(m_platform, DialogFolder::Results, path);
    // Same order as the three tests: the message belongs to the data text and
    // comes before the plot and the log are written. All go to the same
    // path, so a failure is told once, after the last of them.
    int failure = 0;
    bool failed = false;
    auto note = [&](bool written, int error) {
        if (!written && !failed) {
            failed = true;
            failure = error;
        }
    };
    if (path.find("txt") != std::string::npos) {
        const DataTextResult data = WriteDataText(*this, path);
        if (data.scaleFallback) {
            m_platform.MessageBox(kExportScaleMessage);
        }
        note(data.written, data.error);
    }
    if (path.find("plt") != std::string::npos) {
        int error = 0;
        const bool written = WritePlotFile(*this, path, &error);
        note(written, error);
    }
    if (path.find("log") != std::string::npos) {
        int error = 0;
        const bool written = WriteLogFile(*this, path, &error);
        note(written, error);
    }
    if (failed) {
        m_platform.MessageBox(SaveFailureMessage(path, failure));
    }
}
