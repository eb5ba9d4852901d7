/*
 * Caps the scale text and keeps the sex choice in one profile key, read at opening and written at
 * the close box.
 */
#include "view/dialogs.h"

std::string CScaleDlg::LimitValueText(const std::string& text) {
    return LimitChars(text, kMaxValueChars);
}

bool CSettingsDlg::OnInitDialog(ProfileStore& profile) {
    m_sexChoice = profile.GetProfileInt(kProfileSection, kProfileKeyCg, 0);
    return true;
}

void CSettingsDlg::OnClose(ProfileStore& profile) {
    profile.WriteProfileInt(kProfileSection, kProfileKeyCg, m_sexChoice);
}
