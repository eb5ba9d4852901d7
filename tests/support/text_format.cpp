/*
 * Makes the texts that tests compare against, and splits an exported text into cells so that they
 * can be checked one by one.
 */
#include "support/text_format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

std::string Fmt(const char* format, ...) {
    // Holds 511 characters and the terminator; vsnprintf cuts off what is longer.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string RuntimeNanText(int width) {
    // volatile keeps the division at run time; a constant folded by the compiler could carry
    // another sign bit.
    volatile double zero = 0.0;
    const double nan = zero / zero;
    std::string text = std::signbit(nan) ? "-nan" : "nan";
    while (static_cast<int>(text.size()) < width) {
        text.insert(text.begin(), ' ');
    }
    return text;
}

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Starting with one empty cell makes "a,,b" three cells and an empty line one.
        std::vector<std::string> cells(1);
        for (std::size_t i = start; i < end; ++i) {
            if (text[i] == ',')
                cells.emplace_back();
            else
                cells.back() += text[i];
        }
        rows.push_back(std::move(cells));
        // Steps over the newline, so a text that ends in one gives no extra empty row.
        start = end + 1;
    }
    return rows;
}
