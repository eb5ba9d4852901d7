// "Digitalizacion > Grabar" and "Recuperar": the coordinates file and its
// real-coordinates companion (formats and loading rules in src/files). Both
// commands end with a full redraw, also when the dialog was cancelled.
#include "view/view.h"

#include "files/coordinates_file.h"

void CVorView::OnSaveCoordinates() {
    const std::string path =
        m_platform.FileDialog(FileDialogOptions{false, "", "", "Coor. (*.txt)|*.txt||"});
    if (!path.empty()) {
        // A file that cannot be written is skipped without message.
        SaveCoordinates(*this, path);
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
