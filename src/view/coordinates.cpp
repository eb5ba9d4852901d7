// "Digitalizacion > Grabar" and "Recuperar": the coordinates file and its
// real-coordinates companion (formats and loading rules in src/files). Both
// commands end with a full redraw, also when the dialog was cancelled.
#include "view/view.h"

#include "files/coordinates_file.h"
#include "files/safe_file_writer.h"

void CVorView::OnSaveCoordinates() {
    const std::string path =
        m_platform.FileDialog(FileDialogOptions{false, "", "", "Coor. (*.txt)|*.txt||"});
    if (!path.empty()) {
        // A file that cannot be written keeps its old contents; one message
        // names each file that failed.
        const SaveCoordinatesResult saved = SaveCoordinates(*this, path);
        std::vector<SaveFailure> failures;
        if (!saved.coordinatesWritten)
            failures.push_back(SaveFailure{CoordinatesPathFor(path), saved.coordinatesError});
        if (saved.realCoordinatesTried && !saved.realCoordinatesWritten)
            failures.push_back(SaveFailure{path, saved.realCoordinatesError});
        if (!failures.empty())
            m_platform.MessageBox(SaveFailureMessage(failures));
    }
    FullRedraw();
}

void CVorView::OnLoadCoordinates() {
    const std::string path =
        m_platform.FileDialog(FileDialogOptions{true, "###", "", "Coor. (*.###)|*.###||"});
    if (!path.empty()) {
        // A file that cannot be opened loads nothing, without message.
        LoadCoordinatesFile(*this, path);
        m_follow.ForgetPlaces();  // the figures were not marked on these pictures
    }
    FullRedraw();
}
