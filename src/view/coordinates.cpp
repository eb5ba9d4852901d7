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
        // A file that cannot be written keeps its old contents and is named
        // in one message, the first that failed.
        const SaveCoordinatesResult saved = SaveCoordinates(*this, path);
        if (!saved.coordinatesWritten) {
            m_platform.MessageBox(
                SaveFailureMessage(CoordinatesPathFor(path), saved.coordinatesError));
        } else if (saved.realCoordinatesTried && !saved.realCoordinatesWritten) {
            m_platform.MessageBox(SaveFailureMessage(path, saved.realCoordinatesError));
        }
    }
    FullRedraw();
}

void CVorView::OnLoadCoordinates() {
    const std::string path =
        m_platform.FileDialog(FileDialogOptions{true, "###", "", "Coor. (*.###)|*.###||"});
    if (!path.empty()) {
        // A file that cannot be opened loads nothing, without message.
        // The origin is the file's from now on.
        if (LoadCoordinatesFile(*this, path))
            m_originChosen = true;
        m_follow.ForgetPlaces();  // the figures were not marked on these pictures
    }
    FullRedraw();
}
