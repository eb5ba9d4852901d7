#include "view/dialogs.h"

// Characters, not bytes: a UTF-8 sequence counts as one character.
std::string CScaleDlg::LimitValueText(const std::string& text) {
    int chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            if (chars == kMaxValueChars)
                return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

bool CSettingsDlg::OnInitDialog(ProfileStore& profile) {
    m_sexChoice = profile.GetProfileInt(kProfileSection, kProfileKeyCg, 0);
    return true;
}

void CSettingsDlg::OnClose(ProfileStore& profile) {
    profile.WriteProfileInt(kProfileSection, kProfileKeyCg, m_sexChoice);
}
