#include "files/stream_scanner.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
int Lower(int c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

}  // namespace

int StreamScanner::Peek() {
    if (m_pending == -2) {
        m_pending = std::getc(m_file);
    }
    return m_pending;
}

int StreamScanner::Next() {
    const int c = Peek();
    if (c != EOF) {
        m_pending = -2;
    }
    return c;
}

void StreamScanner::SkipSpace() {
    while (IsSpace(Peek())) {
        Next();
    }
}

bool StreamScanner::Accept(char lower) {
    if (Lower(Peek()) == lower) {
        Next();
        return true;
    }
    return false;
}

bool StreamScanner::ReadInt(int& value) {
    SkipSpace();
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') {
        negative = Next() == '-';
    }
    if (!IsDigit(Peek())) {
        return false;
    }
    // Saturates instead of wrapping: no value is refused, none overflows.
    long long magnitude = 0;
    while (IsDigit(Peek())) {
        const int digit = Next() - '0';
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) {
            magnitude = magnitude * 10 + digit;
        }
    }
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX) {
        signedValue = INT_MAX;
    } else if (signedValue < INT_MIN) {
        signedValue = INT_MIN;
    }
    value = static_cast<int>(signedValue);
    return true;
}

bool StreamScanner::ReadDouble(double& value) {
    SkipSpace();
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') {
        negative = Next() == '-';
    }
    const int first = Lower(Peek());
    if (first == 'i' || first == 'n') {
        // "inf", "infinity" or "nan", in any case, matched letter by letter.
        double special = 0.0;
        if (first == 'i') {
            if (!(Accept('i') && Accept('n') && Accept('f'))) {
                return false;
            }
            if (Accept('i')) {
                if (!(Accept('n') && Accept('i') && Accept('t') && Accept('y'))) {
                    return false;
                }
            }
            special = std::numeric_limits<double>::infinity();
        } else {
            if (!(Accept('n') && Accept('a') && Accept('n'))) {
                return false;
            }
            special = std::numeric_limits<double>::quiet_NaN();
        }
        value = negative ? -special : special;
        return true;
    }

    std::string text;
    bool digits = false;
    while (IsDigit(Peek())) {
        text.push_back(static_cast<char>(Next()));
        digits = true;
    }
    if (Peek() == '.') {
        text.push_back(static_cast<char>(Next()));
        while (IsDigit(Peek())) {
            text.push_back(static_cast<char>(Next()));
            digits = true;
        }
    }
    if (!digits) {
        return false;
    }
    if (Lower(Peek()) == 'e') {
        const size_t mantissaEnd = text.size();
        text.push_back(static_cast<char>(Next()));
        if (Peek() == '+' || Peek() == '-') {
            text.push_back(static_cast<char>(Next()));
        }
        bool exponentDigits = false;
        while (IsDigit(Peek())) {
            text.push_back(static_cast<char>(Next()));
            exponentDigits = true;
        }
        if (!exponentDigits) {
            // glibc takes "6e" as 6: the letter is consumed, the value stands.
            text.resize(mantissaEnd);
        }
    }
    double parsed = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        // Like strtod: overflow gives infinity, underflow zero.
        const bool tiny = text.find_first_of("123456789") == std::string::npos ||
                          text.find("e-") != std::string::npos;
        parsed = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}
