/*
 * Keeps a most-recent-first list of opened files, and the last folder of each dialog, in the
 * profile store. The list is read once at construction into memory, and each change to it there is
 * written straight back, so the two agree after Add or Remove. Folders have no copy in memory:
 * they are read and written directly, under keys of their own.
 */
#include "view/recent_files.h"

#include <algorithm>

namespace {

// These words are stored in the profile, so changing one makes entries saved under the old word
// unreadable.
const char* KindName(RecentKind kind) {
    switch (kind) {
        case RecentKind::Graphic:
            return "Grafico";
        case RecentKind::Video:
            return "Video";
        case RecentKind::Coordinates:
            return "Coordenadas";
    }
    return "Grafico";
}

// Compares against KindName, so reading and writing share one set of words. On failure `kind` is
// left untouched.
bool KindFromName(const std::string& name, RecentKind& kind) {
    for (RecentKind k : {RecentKind::Graphic, RecentKind::Video, RecentKind::Coordinates}) {
        if (name == KindName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

std::string FileKey(int n) {
    return "File" + std::to_string(n);
}
std::string KindKey(int n) {
    return "Kind" + std::to_string(n);
}

const char* FolderKey(DialogFolder kind) {
    switch (kind) {
        case DialogFolder::Graphic:
            return "Grafico";
        case DialogFolder::Video:
            return "Video";
        case DialogFolder::Coordinates:
            return "Coordenadas";
        case DialogFolder::Results:
            return "Datos";
    }
    return "Grafico";
}

}  // namespace

RecentFileList::RecentFileList(ProfileStore& profile) : m_profile(profile) {
    // Entries the profile holds damaged (no path, an unknown kind) are left out.
    for (int n = 1; n <= kMaxEntries; ++n) {
        RecentFile entry;
        entry.path = m_profile.GetProfileString(kRecentSection, FileKey(n), "");
        if (entry.path.empty() ||
            !KindFromName(m_profile.GetProfileString(kRecentSection, KindKey(n), ""), entry.kind))
            continue;
        // Of equal entries the first, more recent one stays. Skipped slots close up in memory,
        // while the profile keeps its gaps until the next Save.
        if (std::find(m_entries.begin(), m_entries.end(), entry) == m_entries.end())
            m_entries.push_back(entry);
    }
}

void RecentFileList::Add(RecentKind kind, const std::string& path) {
    if (path.empty())
        return;
    const RecentFile entry{kind, path};
    // Erasing an equal entry before inserting moves a reopened file to the front instead of
    // listing it twice, and leaves the others in order.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), entry), m_entries.end());
    m_entries.insert(m_entries.begin(), entry);
    if (m_entries.size() > static_cast<std::size_t>(kMaxEntries))
        m_entries.resize(kMaxEntries);
    Save();
}

void RecentFileList::Remove(const RecentFile& entry) {
    const auto end = std::remove(m_entries.begin(), m_entries.end(), entry);
    // Nothing matched, so the profile is not rewritten.
    if (end == m_entries.end())
        return;
    m_entries.erase(end, m_entries.end());
    Save();
}

void RecentFileList::Save() {
    // Goes through all the slots, not just the used ones: blanking the rest stops a removed file
    // from returning at the next start, as the constructor skips empty paths.
    for (int n = 1; n <= kMaxEntries; ++n) {
        const bool used = n <= static_cast<int>(m_entries.size());
        const RecentFile* e = used ? &m_entries[static_cast<std::size_t>(n - 1)] : nullptr;
        m_profile.WriteProfileString(kRecentSection, FileKey(n), e ? e->path : "");
        m_profile.WriteProfileString(kRecentSection, KindKey(n), e ? KindName(e->kind) : "");
    }
}

std::string LastDialogFolder(ProfileStore& profile, DialogFolder kind) {
    return profile.GetProfileString(kFolderSection, FolderKey(kind), "");
}

void RememberDialogFolder(ProfileStore& profile, DialogFolder kind, const std::string& chosenPath) {
    const std::size_t slash = chosenPath.find_last_of('/');
    if (slash == std::string::npos)
        return;  // a bare name: the dialog's current folder, nothing to keep
    // "/a/b.avi" keeps "/a". For "/b.avi" the part before the slash is empty, which would read
    // back as no folder, so the root is written explicitly.
    profile.WriteProfileString(kFolderSection, FolderKey(kind),
                               slash == 0 ? "/" : chosenPath.substr(0, slash));
}
