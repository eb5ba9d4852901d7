/*
 * Checks the file at the profile path before QSettings may open it, then serves integers and
 * strings from it. The check runs inside the constructor's initializer list: it reads m_path and
 * sets m_keptAside, so both must stay declared before m_settings. Each write is followed by a
 * sync.
 */
#include "app/ini_profile.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "app/vor_app.h"
#include "base/c_locale.h"

IniProfile::IniProfile(const QString& path)
    : m_path(path.isEmpty() ? DefaultPath() : path),
      m_settings(ReadablePath(), QSettings::IniFormat) {}

QString IniProfile::ReadablePath() {
    // QSettings reads the whole file, and opens a pipe as a file: looked at
    // first, without following the read.
    const QFileInfo info(m_path);
    // A missing file passes, so that the first write can create it. A regular file of exactly
    // 1048576 bytes still passes; one byte more is moved aside.
    if (!info.exists() || (info.isFile() && info.size() <= kBudgetBytes))
        return m_path;
    m_keptAside = CVorApp::MoveAside(m_path);
    if (m_keptAside.isEmpty()) {
        qWarning("The profile %s is no profile of this program and could not be moved: "
                 "it is left unread, the settings of this run are not kept",
                 qUtf8Printable(m_path));
        return QString();
    }
    qWarning("The profile %s was no profile of this program: kept aside as %s",
             qUtf8Printable(m_path), qUtf8Printable(m_keptAside));
    return m_path;
}

QString IniProfile::DefaultPath() {
    // This temporary object serves only to ask Qt for the path it would use.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Kinovex", "kinovex").fileName();
}

QString IniProfile::KeyOf(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

int IniProfile::GetProfileInt(const std::string& section, const std::string& key,
                              int defaultValue) {
    const QVariant v = m_settings.value(KeyOf(section, key));
    // The default is for a missing key only; text that is present goes to CAtoi whatever it holds.
    if (!v.isValid())
        return defaultValue;
    // As an INI reader takes it: the leading integer of the text.
    return CAtoi(v.toString().toStdString());
}

void IniProfile::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    m_settings.setValue(KeyOf(section, key), QString::number(value));
    // Written out at once, so a later abnormal exit does not lose the value.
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
