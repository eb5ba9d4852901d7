/*
 * Splits a line in one pass, with an inner loop for the inside of a quoted part. Both loops append
 * to the same `current`, so bare and quoted text join: a"b c"d is the single token ab cd. On
 * failure the tokens finished before the fault stay in the vector.
 */
#include "replay/script_tokens.h"

#include <cctype>

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

bool TokenizeScriptLine(const std::string& line, std::vector<std::string>& tokens,
                        std::string& error) {
    tokens.clear();
    std::string current;
    // Kept apart from current.empty() so that "" gives an empty token instead of none.
    bool inToken = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Ends the line even inside a bare token: ab#c gives ab, pushed after the loop.
        if (c == '#')
            break;
        if (IsBlank(c)) {
            if (inToken)
                tokens.push_back(current);
            current.clear();
            inToken = false;
            ++i;
            continue;
        }
        inToken = true;
        if (c != '"') {
            current += c;
            ++i;
            continue;
        }
        // A quoted part.
        ++i;
        bool closed = false;
        while (i < line.size()) {
            const char q = line[i];
            if (q == '"') {
                closed = true;
                ++i;
                break;
            }
            if (q != '\\') {
                current += q;
                ++i;
                continue;
            }
            if (i + 1 >= line.size()) {
                error = "a backslash ends the line";
                return false;
            }
            const char e = line[i + 1];
            if (e == 'n')
                current += '\n';
            else if (e == 't')
                current += '\t';
            else if (e == '\\')
                current += '\\';
            else if (e == '"')
                current += '"';
            else if (e == 'x') {
                // A digit missing at the end of the line counts as -1, so nothing is read past the
                // end.
                const int hi = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
                const int lo = i + 3 < line.size() ? HexValue(line[i + 3]) : -1;
                if (hi < 0 || lo < 0) {
                    error = "\\x needs two hex digits";
                    return false;
                }
                // \x41 gives 4 * 16 + 1 = 65, the letter A. This escape takes four characters, so
                // it skips the shared step of two below.
                current += static_cast<char>(hi * 16 + lo);
                i += 4;
                continue;
            } else {
                error = std::string("unknown escape \\") + e;
                return false;
            }
            i += 2;
        }
        if (!closed) {
            error = "a quote is not closed";
            return false;
        }
    }
    if (inToken)
        tokens.push_back(current);
    return true;
}
