#include "files/stream_scanner.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(int c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int Lower(int c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

// Significant digits a number keeps (see ReadDouble).
constexpr std::size_t kKeptDigits = 800;
// Exponents stop growing here: far beyond any double, far from overflowing.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 40;

}  // namespace

int StreamScanner::Peek() {
    if (m_pending == -2) {
        // The stream is this reader's alone while it reads.
        m_pending = getc_unlocked(m_file);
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

bool StreamScanner::Expect(char lower) {
    if (Accept(lower)) {
        return true;
    }
    // glibc consumes the letter that breaks "inf" or "nan" as well.
    Next();
    return false;
}

std::int64_t StreamScanner::ReadExponent(char lower) {
    if (Lower(Peek()) != lower)
        return 0;
    Next();
    bool negative = false;
    if (Peek() == '+' || Peek() == '-')
        negative = Next() == '-';
    // An exponent's digits are consumed whatever their number; beyond any
    // double's range its size no longer matters. Without digits it is 0.
    std::int64_t exponent = 0;
    while (IsDigit(Peek())) {
        const int digit = Next() - '0';
        if (exponent < kExponentCap)
            exponent = exponent * 10 + digit;
    }
    return negative ? -exponent : exponent;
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
            if (!(Expect('i') && Expect('n') && Expect('f'))) {
                return false;
            }
            if (Accept('i')) {
                if (!(Expect('n') && Expect('i') && Expect('t') && Expect('y'))) {
                    return false;
                }
            }
            special = std::numeric_limits<double>::infinity();
        } else {
            if (!(Expect('n') && Expect('a') && Expect('n'))) {
                return false;
            }
            special = std::numeric_limits<double>::quiet_NaN();
        }
        value = negative ? -special : special;
        return true;
    }

    bool leadingZero = false;
    if (Peek() == '0') {
        Next();
        if (Lower(Peek()) != 'x') {
            leadingZero = true;
        } else {
            Next();
            double hex = 0.0;
            if (!ReadHexMantissa(hex)) {
                return false;
            }
            value = negative ? -hex : hex;
            return true;
        }
    }

    // The number is kept as at most kKeptDigits significant digits, a power
    // of ten and whether a non-zero digit was dropped beyond them: memory
    // and time stay flat however long the text, and the value is still the
    // correctly rounded one (a tie between two doubles never needs more
    // than 767 significant digits, so a dropped non-zero tail only has to
    // break it, which one extra digit 1 does).
    std::string kept;
    std::int64_t scale = 0;  // value = kept x 10^scale (before the exponent)
    bool dropped = false;
    bool digits = leadingZero;
    while (IsDigit(Peek())) {
        const char c = static_cast<char>(Next());
        digits = true;
        if (kept.size() < kKeptDigits) {
            if (!kept.empty() || c != '0')
                kept.push_back(c);
        } else {
            ++scale;
            dropped = dropped || c != '0';
        }
    }
    if (Peek() == '.') {
        Next();
        while (IsDigit(Peek())) {
            const char c = static_cast<char>(Next());
            digits = true;
            if (kept.size() < kKeptDigits) {
                if (!kept.empty() || c != '0')
                    kept.push_back(c);
                --scale;
            } else {
                dropped = dropped || c != '0';
            }
        }
    }
    if (!digits) {
        return false;
    }
    // glibc takes "6e" as 6: the letter is consumed, the value stands.
    const std::int64_t exponent = ReadExponent('e');
    double parsed = 0.0;
    if (!kept.empty()) {
        if (dropped) {
            kept.push_back('1');
            --scale;
        }
        const std::int64_t power = scale + exponent;
        // Decimal place of the leading digit: the value lies in
        // [10^(lead-1), 10^lead).
        const std::int64_t lead = power + static_cast<std::int64_t>(kept.size());
        if (lead > 400) {
            parsed = std::numeric_limits<double>::infinity();
        } else if (lead >= -400) {
            kept += 'e';
            kept += std::to_string(power);
            const auto result = std::from_chars(kept.data(), kept.data() + kept.size(), parsed);
            if (result.ec == std::errc::result_out_of_range) {
                // Like strtod: overflow gives infinity, underflow zero.
                parsed = lead > 0 ? std::numeric_limits<double>::infinity() : 0.0;
            }
        }
    }
    value = negative ? -parsed : parsed;
    return true;
}

bool StreamScanner::ReadHexMantissa(double& value) {
    // After "0x": hex digits with an optional point, then an optional binary
    // exponent "p". Kept bounded like the decimal form: value = kept x
    // 16^scale x 2^exponent, a dropped non-zero digit breaking ties.
    std::string kept;
    std::int64_t scale = 0;
    bool dropped = false;
    bool digits = false;
    auto take = [&](bool fraction) {
        const char c = static_cast<char>(Next());
        digits = true;
        if (kept.size() < kKeptDigits) {
            if (!kept.empty() || c != '0')
                kept.push_back(c);
            if (fraction)
                --scale;
        } else {
            if (!fraction)
                ++scale;
            dropped = dropped || c != '0';
        }
    };
    while (IsHexDigit(Peek()))
        take(false);
    bool point = false;
    if (Peek() == '.') {
        Next();
        point = true;
        while (IsHexDigit(Peek()))
            take(true);
    }
    if (!digits) {
        // glibc fails a bare "0x" (consumed), but takes "0x." as 0 and then
        // reads no exponent.
        value = 0.0;
        return point;
    }
    const std::int64_t exponent = ReadExponent('p');
    value = 0.0;
    if (kept.empty()) {
        return true;
    }
    if (dropped) {
        kept.push_back('1');
        --scale;
    }
    const std::int64_t power = 4 * scale + exponent;
    // Binary place of the leading digit: the value lies below 2^lead.
    const std::int64_t lead = power + 4 * static_cast<std::int64_t>(kept.size());
    if (lead > 1100) {
        value = std::numeric_limits<double>::infinity();
    } else if (lead >= -1100) {
        kept += 'p';
        kept += std::to_string(power);
        const auto result =
            std::from_chars(kept.data(), kept.data() + kept.size(), value, std::chars_format::hex);
        if (result.ec == std::errc::result_out_of_range) {
            value = lead > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
    }
    return true;
}
