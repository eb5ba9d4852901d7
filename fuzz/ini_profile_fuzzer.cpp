// The profile read at start on any file: the window's placement and bars,
// the recent files, the dialogs' folders and the figure's sex, as the
// program reads them.
#include "app/ini_profile.h"
#include "app/persistent_frame.h"
#include "fuzz_support.h"
#include "view/dialogs.h"
#include "view/recent_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TemporaryInput input(data, size, ".ini");
    if (!input.ok())
        return 0;
    IniProfile profile(QString::fromStdString(input.path()));
    // The frame's own keys (a frame itself needs a running application).
    const std::string section = "Window size";
    const Rect r = CPersistentFrame::StoredPlacement(profile.GetProfileString(section, "Rect", ""));
    std::size_t sum = static_cast<std::size_t>(r.Width()) + static_cast<std::size_t>(r.Height());
    sum += static_cast<std::size_t>(profile.GetProfileInt(section, "tool", 1));
    sum += static_cast<std::size_t>(profile.GetProfileInt(section, "status", 1));
    RecentFileList recent(profile);
    for (const RecentFile& f : recent.Entries())
        sum += f.path.size();
    for (DialogFolder kind : {DialogFolder::Graphic, DialogFolder::Video, DialogFolder::Coordinates,
                              DialogFolder::Results})
        sum += LastDialogFolder(profile, kind).size();
    CSettingsDlg settings;
    settings.OnInitDialog(profile);
    sum += static_cast<std::size_t>(settings.m_sexChoice);
    return sum == 1 ? 1 : 0;
}
