/*
 * Converts and formats text independently of the process locale, and handles labels and UTF-8
 * tails for display. The number functions share one "C" locale object: the parsers pass it to the
 * call, while FormatC switches the calling thread to it and back.
 */
#include "c_locale.h"

#include <locale.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Created on first use and kept for the life of the process, so callers must not free it.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

double CAtof(const std::string& text) {
    return strtod_l(text.c_str(), nullptr, CLocale());
}

// Out-of-range text saturates: "3000000000" gives INT_MAX instead of wrapping in the cast.
int CAtoi(const std::string& text) {
    errno = 0;
    const long v = strtol_l(text.c_str(), nullptr, 10, CLocale());
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

std::string FormatC(const char* format, ...) {
    const locale_t previous = uselocale(CLocale());
    char small[256];
    va_list args;
    va_start(args, format);
    // The first vsnprintf consumes args, so a second pass over the arguments needs its own copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        out.assign(big.data(), static_cast<std::size_t>(n));
    }
    va_end(copy);
    uselocale(previous);
    return out;
}

std::string LabelForDisplay(const char* label) {
    std::string out;
    for (const char* p = label; *p != '\0'; ++p) {
        // The cast matters where char is signed: 0xA4 would otherwise compare as a negative
        // number.
        if (static_cast<unsigned char>(*p) == 0xA4) {
            out += "\xC3\xB1";  // ñ
        } else {
            out += *p;
        }
    }
    return out;
}

// Counts from the end: "año" with count 2 steps over "o", then both bytes of "ñ", and returns
// "ño".
std::string LastChars(const std::string& text, int count) {
    std::size_t i = text.size();
    int chars = 0;
    while (i > 0 && chars < count) {
        --i;
        // Step back over continuation bytes to the start of the character.
        while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            --i;
        ++chars;
    }
    return text.substr(i);
}
