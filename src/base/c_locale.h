// Numbers in the "C" locale (decimal point '.') whatever locale the process
// runs in: printf-style formatting for every number written to a file or
// shown, and atof/atoi-style parsing of what the user types. Infinite and
// undefined values come out as glibc prints them.
#pragma once

#include <string>

#include <locale.h>

// The "C" locale, made once (null if it could not be made).
locale_t CLocaleHandle();

// Appends the formatted text to `out`.
void AppendFormatCLocale(std::string& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Returns the formatted text.
std::string FormatCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));

// atof: leading blanks, then the longest number prefix; 0.0 when none.
double CAtof(const std::string& text);
// atoi: leading blanks, sign, digits; 0 when none; clamped to the int range.
int CAtoi(const std::string& text);
