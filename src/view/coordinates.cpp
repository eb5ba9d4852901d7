// "Digitalizacion > Grabar" and "Recuperar": the coordinates file and its
// real-coordinates companion (formats and loading rules in src/files). Both
// commands end with a full redraw, also when the dialog was cancelled.
#include "view.h"

#include "coordinates_file.h"

void CVorView::OnSaveCoordinates() {
    FileDialogSpec spec;
    spec.open = false;
    spec.defaultExt = "";
    spec.initialName = "";
    spec.filter = "Coor. (*.txt)|*.txt||";
    const std::string path = m_platform.FileDialog(spec);
    if (!path.empty()) {
        // A file that cannot be written is skipped without message.
        SaveCoordinates(*this, path);
    }
    FullRedraw();
}

void CVorView::OnLoadCoordinates() {
    FileDialogSpec spec;
    spec.open = true;
    spec.defaultExt = "###";
    spec.initialName = "";
    spec.filter = "Coor. (*.###)|*.###||";
    const std::string path = m_platform.FileDialog(spec);
    if (!path.empty()) {
        // A file that cannot be opened loads nothing, without message.
        LoadCoordinatesFile(*this, path);
    }
    FullRedraw();
}
