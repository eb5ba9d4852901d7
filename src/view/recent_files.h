// The files opened lately ("Recientes", commands kRecentFirst ...) and the
// folder each kind of file was last chosen in, both kept in the profile so
// they outlive the run.
#pragma once

#include <string>
#include <vector>

#include "base/profile_store.h"

// What a file was opened as, which is how it opens again.
enum class RecentKind { Graphic, Video, Coordinates };

struct RecentFile {
    RecentKind kind = RecentKind::Graphic;
    std::string path;
    friend bool operator==(const RecentFile&, const RecentFile&) = default;
};

// The last kMaxEntries files, newest first; written to the profile at every
// change, so a kill loses none.
class RecentFileList {
public:
    static constexpr int kMaxEntries = 8;

    explicit RecentFileList(ProfileStore& profile);

    const std::vector<RecentFile>& Entries() const { return m_entries; }
    // `path` opened as `kind`: first in the list, once.
    void Add(RecentKind kind, const std::string& path);
    // An entry that could not be opened again leaves the list.
    void Remove(const RecentFile& entry);

private:
    void Save();
    ProfileStore& m_profile;
    std::vector<RecentFile> m_entries;
};

// The kinds of file dialog that each remember their folder.
enum class DialogFolder { Graphic, Video, Coordinates, Results };

// The folder a dialog of `kind` starts in: the one of the last path chosen in
// such a dialog, "" before any.
std::string LastDialogFolder(ProfileStore& profile, DialogFolder kind);
// Remembers the folder of `chosenPath` for dialogs of `kind`.
void RememberDialogFolder(ProfileStore& profile, DialogFolder kind, const std::string& chosenPath);

// The profile sections and keys.
inline constexpr const char* kRecentSection = "Recent File List";
inline constexpr const char* kFolderSection = "Folders";
