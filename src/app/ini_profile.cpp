/*
 * Keeps settings in an INI file; each read or write joins its section and key into one QSettings
 * key.
 */
#include "app/ini_profile.h"

#include <QStandardPaths>

#include "base/c_locale.h"

IniProfile::IniProfile(const QString& path)
    : m_settings(path.isEmpty() ? DefaultPath() : path, QSettings::IniFormat) {}

// The temporary QSettings only serves to ask where Qt places the per-user INI file; no value is
// written.
QString IniProfile::DefaultPath() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Kinovex", "kinovex").fileName();
}

// QSettings takes the slash as its group separator, so key "Rect" of section "Window size" becomes
// "Window size/Rect".
QString IniProfile::KeyOf(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

int IniProfile::GetProfileInt(const std::string& section, const std::string& key,
                              int defaultValue) {
    const QVariant v = m_settings.value(KeyOf(section, key));
    // Only a missing key gives the default; a present one goes through CAtoi whatever its text.
    if (!v.isValid())
        return defaultValue;
    // As an INI reader takes it: the leading integer of the text.
    return CAtoi(v.toString().toStdString());
}

void IniProfile::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    m_settings.setValue(KeyOf(section, key), QString::number(value));
    // sync() writes the change out at once instead of leaving it to the event loop or the
    // destructor.
    m_settings.sync();
}

std::string IniProfile::GetProfileString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue) {
    const QVariant v = m_settings.value(KeyOf(section, key));
    if (!v.isValid())
        return defaultValue;
    return v.toString().toStdString();
}

void IniProfile::WriteProfileString(const std::string& section, const std::string& key,
                                    const std::string& value) {
    m_settings.setValue(KeyOf(section, key), QString::fromStdString(value));
    m_settings.sync();
}
