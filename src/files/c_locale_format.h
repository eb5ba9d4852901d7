// printf-style formatting that always uses the "C" locale (decimal point '.'),
// whatever locale the process runs in. Every number written to a file goes
// through here; infinite and undefined values come out as glibc prints them.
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
