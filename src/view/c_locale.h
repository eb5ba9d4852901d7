// Number conversions of the view in the "C" locale whatever the process
// locale is: the C runtime's atof/atoi semantics for what the user types.
// Texts shown are formatted with FormatCLocale (c_locale_format.h), the
// formatter the files use too.
#pragma once

#include <string>

#include "c_locale_format.h"

// atof: leading blanks, then the longest number prefix; 0.0 when none.
double CAtof(const std::string& text);
// atoi: leading blanks, sign, digits; 0 when none; clamped to the int range.
int CAtoi(const std::string& text);

// Display text (UTF-8) of a landmark label: the stored byte 0xA4 becomes "ñ".
std::string LabelForDisplay(const char* label);
// The last `count` characters of a UTF-8 text (the whole text when shorter).
std::string LastChars(const std::string& text, int count);
