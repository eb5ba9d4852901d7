// The application profile: an INI file read and written through QSettings.
// Sections and keys are the program's own ("Window size", "Rect"); QSettings
// stores the section as [Window%20size], its encoding of the blank.
#pragma once

#include <QSettings>
#include <QString>

#include "base/profile_store.h"

class IniProfile : public ProfileStore {
public:
    // The profile at `path`; an empty path means the per-user configuration
    // folder's kinovex.ini. A file there that is no profile of this program
    // (larger than kBudgetBytes, or no regular file: a pipe, a device) is not
    // read: it is moved aside and the profile starts afresh, or, when it
    // cannot be moved, the profile is kept in memory for this run.
    explicit IniProfile(const QString& path = QString());

    // The program writes a few hundred bytes, the recent files' paths at most
    // some tens of kilobytes.
    static constexpr qint64 kBudgetBytes = qint64(1) << 20;

    static QString DefaultPath();
    QString FileName() const { return m_path; }
    // Where a file that was no profile was moved to (empty when none was).
    QString KeptAside() const { return m_keptAside; }

    int GetProfileInt(const std::string& section, const std::string& key,
                      int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& key, int value) override;
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) override;
    void WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value) override;

private:
    static QString KeyOf(const std::string& section, const std::string& key);
    // `m_path` when its file may be read, else empty (no file at all).
    QString ReadablePath();
    QString m_path;
    QString m_keptAside;
    QSettings m_settings;
};
