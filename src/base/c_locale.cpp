/*
 * Formats and parses numbers with '.' as the decimal point, whatever the process locale. The two
 * variadic functions share one appender, which switches the locale of the calling thread alone
 * while it formats and puts the former one back on leaving. The parsers switch nothing and hand
 * the same cached handle to the C library with each call.
 */
#include "base/c_locale.h"

#include <locale.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

locale_t CLocaleHandle() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

namespace {

// Switches the calling thread to the "C" locale for its lifetime.
class ScopedCLocale {
public:
    ScopedCLocale() {
        if (CLocaleHandle() != static_cast<locale_t>(nullptr)) {
            m_previous = uselocale(CLocaleHandle());
        }
    }
    ~ScopedCLocale() {
        // Null here means that no switch took place, so there is nothing to put back.
        if (m_previous != static_cast<locale_t>(nullptr)) {
            uselocale(m_previous);
        }
    }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

void AppendFormatV(std::string& out, const char* format, va_list args) {
    ScopedCLocale cLocale;
    char buffer[256];
    va_list copy;
    // The first vsnprintf uses up the list it is given, and a long result needs a second pass over
    // `args`.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0) {
        return;
    }
    // The count leaves out the final NUL: 255 characters still fit the buffer, 256 take the heap
    // path with one byte added.
    if (static_cast<size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    out.append(big.data(), static_cast<size_t>(n));
}

}  // namespace

void AppendFormatCLocale(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(out, format, args);
    va_end(args);
}

std::string FormatCLocale(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    AppendFormatV(out, format, args);
    va_end(args);
    return out;
}

double CAtof(const std::string& text) {
    return strtod_l(text.c_str(), nullptr, CLocaleHandle());
}

int CAtoi(const std::string& text) {
    errno = 0;
    const long v = strtol_l(text.c_str(), nullptr, 10, CLocaleHandle());
    // "3000000000" comes back as INT_MAX.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}
