/*
 * Helpers that turn stored or computed values into UTF-8 text for the user, working byte by byte
 * where a character may take several bytes.
 */
#include "view/display_text.h"

#include "base/c_locale.h"

std::string LabelForDisplay(const char* label) {
    std::string out;
    for (const char* p = label; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) == 0xA4) {
            out += "\xC3\xB1";  // ñ
        } else {
            out += *p;
        }
    }
    return out;
}

std::string LastChars(const std::string& text, int count) {
    std::size_t i = text.size();
    int chars = 0;
    // With "año" and a count of 2, i goes from 4 to 3, then over the continuation byte to 1,
    // giving "ño".
    while (i > 0 && chars < count) {
        --i;
        // Step back over continuation bytes to the start of the character.
        while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            --i;
        ++chars;
    }
    return text.substr(i);
}

std::string FollowReportText(int doubtful) {
    if (doubtful <= 0)
        return "Sin puntos dudosos";
    if (doubtful == 1)
        return "Revisar: 1 punto";
    return FormatCLocale("Revisar: %d puntos", doubtful);
}
