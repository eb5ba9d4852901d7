// "Digitalizacion > Grabar" and "Recuperar": the coordinates file and its
// real-coordinates companion (formats and loading rules in src/files). Both
// commands end with a full redraw, also when the dialog was cancelled.
#include "view/view.h"

#include <cerrno>

#include "files/coordinates_file.h"
#include "files/safe_file_writer.h"
#include "view/open_messages.h"

void CVorView::OnSaveCoordinates() {
    SaveCoordinatesAs();
}

bool CVorView::SaveCoordinatesAs() {
    const std::string path = m_platform.FileDialog(
        FileDialogOptions{false, "", "", "Coor. (*.txt)|*.txt||",
                          LastDialogFolder(m_platform, DialogFolder::Coordinates)});
    bool saved = false;
    if (!path.empty()) {
        RememberDialogFolder(m_platform, DialogFolder::Coordinates, path);
        // A file that cannot be written keeps its old contents; one message
        // names each file that failed.
        const SaveCoordinatesResult result = SaveCoordinates(*this, path);
        std::vector<SaveFailure> failures;
        if (!result.coordinatesWritten)
            failures.push_back(SaveFailure{CoordinatesPathFor(path), result.coordinatesError});
        if (result.realCoordinatesTried && !result.realCoordinatesWritten)
            failures.push_back(SaveFailure{path, result.realCoordinatesError});
        if (!failures.empty()) {
            m_platform.MessageBox(SaveFailureMessage(failures));
        } else {
            saved = true;
            SetModifiedFlag(false);
            // The file that loads again.
            m_recentFiles.Add(RecentKind::Coordinates, CoordinatesPathFor(path));
        }
    }
    FullRedraw();
    return saved;
}

void CVorView::OnLoadCoordinates() {
    // Loading replaces the figures: unsaved ones are offered for saving first.
    if (!SaveModified())
        return;
    const std::string path = m_platform.FileDialog(
        FileDialogOptions{true, "###", "", "Coor. (*.###)|*.###||",
                          LastDialogFolder(m_platform, DialogFolder::Coordinates)});
    if (!path.empty()) {
        RememberDialogFolder(m_platform, DialogFolder::Coordinates, path);
        if (LoadCoordinatesChosen(path))
            m_recentFiles.Add(RecentKind::Coordinates, path);
    }
    FullRedraw();
}

bool CVorView::LoadCoordinatesChosen(const std::string& path) {
    // A file that cannot be opened loads nothing, and says why.
    if (!LoadCoordinatesFile(*this, path)) {
        m_platform.MessageBox(CoordinatesNotOpenedMessage(path, errno));
        return false;
    }
    m_originChosen = true;  // the origin is the file's from now on
    SetModifiedFlag(false);
    m_follow.ForgetPlaces();  // the figures were not marked on these pictures
    // Nor at the frames or the typed times of the ones they replace: the
    // loaded figures are timed by "N Frames" until "Tray Cubic" is confirmed.
    ForgetTiming();
    return true;
}
