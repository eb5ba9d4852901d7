#include "support/text_format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

std::string Fmt(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string RuntimeNanText(int width) {
    volatile double zero = 0.0;
    const double nan = zero / zero;
    std::string text = std::signbit(nan) ? "-nan" : "nan";
    while (static_cast<int>(text.size()) < width) {
        text.insert(text.begin(), ' ');
    }
    return text;
}
