// Quoted texts of the replay format: `\`, `"`, line feed, tab and other
// control characters escaped (\\, \", \n, \t, \xHH); valid UTF-8 kept as it
// is; a byte that is not part of valid UTF-8 written as \xHH.
#pragma once

#include <string>

std::string QuoteText(const std::string& text);
