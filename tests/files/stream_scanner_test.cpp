// The positional reader of the coordinates loader, checked against glibc's
// own fscanf (C locale) as the oracle, conversion group by conversion group.
#include "files/stream_scanner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/process_limits.h"
#include "support/temp_folder.h"

namespace {

// The reads of one load: "%lf%d%d%d%d" twice, "%d%d", then "%d%d%d" four times.
struct Fields {
    double lengths[2] = {7.77, 7.77};
    int refs[2][4] = {{777, 777, 777, 777}, {777, 777, 777, 777}};
    int origin[2] = {777, 777};
    int rows[4][3] = {{777, 777, 777}, {777, 777, 777}, {777, 777, 777}, {777, 777, 777}};
};

void ExpectSame(const Fields& a, const Fields& b, const std::string& input) {
    for (int i = 0; i < 2; ++i) {
        if (std::isnan(a.lengths[i])) {
            EXPECT_TRUE(std::isnan(b.lengths[i])) << input;
            EXPECT_EQ(std::signbit(a.lengths[i]), std::signbit(b.lengths[i])) << input;
        } else {
            EXPECT_EQ(a.lengths[i], b.lengths[i]) << input << " length " << i;
        }
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(a.refs[i][j], b.refs[i][j]) << input << " ref " << i << j;
        EXPECT_EQ(a.origin[i], b.origin[i]) << input << " origin " << i;
    }
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(a.rows[r][j], b.rows[r][j]) << input << " row " << r << j;
}

Fields ReadWithFscanf(FILE* f) {
    Fields v;
    for (int i = 0; i < 2; ++i) {
        if (std::fscanf(f, "%lf%d%d%d%d", &v.lengths[i], &v.refs[i][0], &v.refs[i][1],
                        &v.refs[i][2], &v.refs[i][3]) < 0) {
            // input failure: the fields stay as they were
        }
    }
    if (std::fscanf(f, "%d%d", &v.origin[0], &v.origin[1]) < 0) {
    }
    for (auto& row : v.rows) {
        if (std::fscanf(f, "%d%d%d", &row[0], &row[1], &row[2]) < 0) {
        }
    }
    return v;
}

Fields ReadWithScanner(FILE* f) {
    Fields v;
    StreamScanner s(f);
    for (int i = 0; i < 2; ++i) {
        ScanCall(s)
            .Double(v.lengths[i])
            .Int(v.refs[i][0])
            .Int(v.refs[i][1])
            .Int(v.refs[i][2])
            .Int(v.refs[i][3]);
    }
    ScanCall(s).Int(v.origin[0]).Int(v.origin[1]);
    for (auto& row : v.rows)
        ScanCall(s).Int(row[0]).Int(row[1]).Int(row[2]);
    return v;
}

// Numbers of many digits: far below the smallest double, far above the
// largest, long mantissas whose last digits decide the rounding.
std::vector<std::string> LongNumbers() {
    const std::string z400(400, '0');
    const std::string z1000(1000, '0');
    return {
        "0." + z400 + "1 1 2 3 4 -0." + z400 + "1 5 6 7 8",
        "1" + z400 + " 1 2 3 4 " + z1000 + "1e-1000 5 6 7 8",
        "1" + z1000 + "e-1000 1 2 3 4 0." + z1000 + "7e1001 5 6 7 8",
        // Below the smallest denormal, at it, around half of it.
        "0." + std::string(323, '0') + "5 1 2 3 4 2.4703282292062327e-324 1 2 3 4",
        "2.4703282292062328e-324 1 2 3 4 1e-320 1 2 3 4 3e-325 1 2",
        // 1 + 2^-53 exactly (a tie, rounds to even: 1), and a hair above it
        // far past the 800th digit (rounds up).
        "1.00000000000000011102230246251565404236316680908203125 1 2 3 4 "
        "1.00000000000000011102230246251565404236316680908203125" +
            z1000 + "1 5 6 7 8",
        // Huge exponents, and a mantissa that cancels one.
        "1e99999999999999999999 1 2 3 4 1e-99999999999999999999 5 6 7 8",
        "0." + z1000 + "1e1005 1 2 3 4 1.7976931348623159e308 5 6 7 8",
        std::string(900, '9') + "e-600 1 2 3 4 " + std::string(900, '3') + "." +
            std::string(900, '3') + "e-1000 5 6 7 8",
        // Hexadecimal: 1 + 2^-53 (a tie, to even) and a hair above it past
        // the kept digits; a long run of leading zeros; far out of range.
        "0x1.00000000000008 1 2 3 4 0x1.00000000000008" + z1000 + "1 5 6 7 8",
        "0x0." + z1000 + "1p4004 1 2 3 4 0x" + z1000 + "1p-4000 5 6 7 8",
        "0x1p99999999999999999999 1 2 3 4 -0x1p-99999999999999999999 5 6 7 8",
        "0x" + std::string(900, 'f') + "p-3600 1 2 3 4 0x1p-1075 5 6 7 8",
    };
}

// Hexadecimal numbers, which "%lf" reads as C99 has it, and texts that
// start like one.
std::vector<std::string> HexNumbers() {
    return {
        "0x1.4p+1 1 2 3 4 0X1P3 5 6 7 8 9 10 11 12 13",
        "-0x1p-2 1 2 3 4 +0x.8 5 6 7 8 0x9 10",
        "0xABCdef.8 1 2 3 4 0x10 5 6 7 8",
        "0x1p 1 2 3 4 0x1p+ 5 6 7 8 9 10 11 12",
        "0x 1 2 3 4 5 6 7 8 9 10 11 12",
        "0x. 1 2 3 4 0x.p1 5 6 7 8",
        "0xg 1 2 3 4",
        "00x1 1 2 3 4",
        "0x1.fffffffffffffp1023 1 2 3 4 0x1.fffffffffffff8p1023 5 6 7 8",
        "0x1p-1074 1 2 3 4 0x1.8p-1074 5 6 7 8 0x0.0000000000001p-1022 1 2",
        "0 1 2 3 4 -0 5 6 7 8 0e5 1 2 3 4 00.5 1 2",
    };
}

TEST(StreamScanner, ReadsLikeGlibcFscanf) {
    std::vector<std::string> inputs = {
        "2.500000 100 50 300 60\n1.250000 40 500 45 250\n20 700\n 0  100  600 \n 1 -5 7\n",
        "0 -0.250 3.500 \n1 1.000 0.500 \n 2 3 4\n",  // real-coordinates layout
        "2.5 1 2",                                    // short file
        "",
        "abc 1 2 3",
        "-x 5 6 7 8 9 10 11 12 13 14 15 16",
        "1e5 2 3 4 5 6e 7 8 9 10 11 12 13",
        "+3 -4 +5 -6 +7 +5.5e-1 .5 5 6 7 -.e3 1 2",
        "inf -1 2 3 4 -INFINITY 1 2 3 4 5 6 7 8 9",
        "nan 1 2 3 4 -nan 5 6 7 8 9 10",
        "infx 1 2 3 4 5",
        // A letter that breaks "inf", "infinity" or "nan" is consumed with it.
        "n. 1 2 3 4 5 6 7 8 9 10 11",
        "in. 1 2 3 4 5 6 7 8 -n 9 10 11 12 13",
        "infin 1 2 3 4 5 6 7 8 9 10 11 12",
        "infi.5 1 2 3 4 na.5 5 6 7 8 nan. 1 2",
        "nX9 1 2 3 4 n0f 5 6 7 8 9 10 11",
        "\t\r\n\v\f 12 13 14 15 16 17.25e+2 1 2 3 4 5 6 7",
        "5. 1 2 3 4 1E-2 1 2 3 4 9 9 1 2 3 4 5 6 7 8 9 10 11 12",
        "1.5 2 3 4 5;6 7",
        "1.5 2 3 4 5 6.7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24",
    };
    for (const std::string& input : LongNumbers())
        inputs.push_back(input);
    for (const std::string& input : HexNumbers())
        inputs.push_back(input);
    TempFolder folder;
    for (const std::string& input : inputs) {
        const std::string path = folder / "in.###";
        WriteRawFile(path, input);
        FILE* a = std::fopen(path.c_str(), "r");
        FILE* b = std::fopen(path.c_str(), "r");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        const Fields expected = ReadWithFscanf(a);
        const Fields actual = ReadWithScanner(b);
        std::fclose(a);
        std::fclose(b);
        ExpectSame(expected, actual, input.substr(0, 80));
    }
}

// Reads a number of `digits` digits (then " 7") made on the fly, never held
// anywhere as a whole.
struct DigitStream {
    std::size_t digits;
    std::size_t position = 0;
    char head;  // first character: '1', or '.' for 0.000...1
};

ssize_t ReadDigits(void* cookie, char* buffer, size_t size) {
    auto* d = static_cast<DigitStream*>(cookie);
    const std::size_t total = d->digits + 2;
    size_t n = 0;
    for (; n < size && d->position < total; ++n, ++d->position) {
        const std::size_t i = d->position;
        char c = '0';
        if (i == 0)
            c = d->head;
        else if (i == d->digits - 1)
            c = '1';
        else if (i >= d->digits)
            c = " 7"[std::min<std::size_t>(i - d->digits, 1)];
        buffer[n] = c;
    }
    return static_cast<ssize_t>(n);
}

// A number of 48 million digits is read in flat memory: its value, and the
// number after it, are right, and the peak memory grows by far less than
// the number's length.
TEST(StreamScanner, LongNumbersTakeFlatMemory) {
    constexpr std::size_t kDigits = std::size_t{48} << 20;
    struct Case {
        char head;
        double expected;
    };
    for (const Case c : {Case{'1', HUGE_VAL}, Case{'.', 0.0}}) {
        SCOPED_TRACE(c.head);
        DigitStream stream{kDigits, 0, c.head};
        FILE* f =
            fopencookie(&stream, "r", cookie_io_functions_t{ReadDigits, nullptr, nullptr, nullptr});
        ASSERT_NE(f, nullptr);
        if (!ResetPeakResident())
            GTEST_SKIP() << "peak memory cannot be reset here";
        const std::int64_t before = PeakResidentBytes();
        StreamScanner s(f);
        double value = -1.0;
        int after = 0;
        EXPECT_TRUE(s.ReadDouble(value));
        EXPECT_TRUE(s.ReadInt(after));
        const std::int64_t peak = PeakResidentBytes();
        std::fclose(f);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(after, 7);
        ASSERT_GT(before, 0);
        EXPECT_LT(peak - before, std::int64_t{8} << 20);
    }
}

// glibc wraps an int that does not fit; the loader keeps the nearest int.
TEST(StreamScanner, SaturatesIntegersOutOfRange) {
    TempFolder folder;
    const std::string path = folder / "big";
    WriteRawFile(path, "99999999999 -99999999999 2147483647 -2147483648 7");
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    StreamScanner s(f);
    int v[5] = {};
    for (int& x : v)
        EXPECT_TRUE(s.ReadInt(x));
    std::fclose(f);
    EXPECT_EQ(v[0], INT_MAX);
    EXPECT_EQ(v[1], INT_MIN);
    EXPECT_EQ(v[2], INT_MAX);
    EXPECT_EQ(v[3], INT_MIN);
    EXPECT_EQ(v[4], 7);
}

}  // namespace
