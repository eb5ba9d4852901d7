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
    // folder's kinovex.ini.
    explicit IniProfile(const QString& path = QString());

    static QString DefaultPath();
    QString FileName() const { return m_settings.fileName(); }

    int GetProfileInt(const std::string& section, const std::string& key,
                      int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& key, int value) override;
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) override;
    void WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value) override;

private:
    static QString KeyOf(const std::string& section, const std::string& key);
    QSettings m_settings;
};
