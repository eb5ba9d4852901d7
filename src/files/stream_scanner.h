// Reads numbers from a text stream the way fscanf("%d") and fscanf("%lf")
// read them with glibc, but always with the "C" decimal point: leading
// whitespace is skipped, the longest candidate text is taken (hexadecimal
// "0x1.8p3" included, as C99 has it), and a text that is not a whole number
// leaves the target unchanged (what it consumed stays consumed, the
// character that stopped it does not).
//
// ScanCall groups the conversions of one fscanf call: after the first failed
// conversion the rest of that call is skipped, as fscanf stops there.
#pragma once

#include <cstdint>
#include <cstdio>

class StreamScanner {
public:
    explicit StreamScanner(FILE* file) : m_file(file) {}

    // True and the value when a number was read; false leaves `value` alone.
    bool ReadInt(int& value);
    bool ReadDouble(double& value);

private:
    int Peek();
    int Next();
    void SkipSpace();
    bool Accept(char lower);              // consumes the next char if it matches (either case)
    bool Expect(char lower);              // as Accept, but a mismatching char is consumed too
    bool ReadHexMantissa(double& value);  // the part of a "%lf" after "0x"
    // The signed exponent after the letter `lower` (either case), when it
    // comes next; 0 otherwise.
    std::int64_t ReadExponent(char lower);

    FILE* m_file;
    int m_pending = -2;  // -2: none held
};

class ScanCall {
public:
    explicit ScanCall(StreamScanner& scanner) : m_scanner(scanner) {}
    ScanCall& Int(int& value) {
        m_ok = m_ok && m_scanner.ReadInt(value);
        return *this;
    }
    ScanCall& Double(double& value) {
        m_ok = m_ok && m_scanner.ReadDouble(value);
        return *this;
    }
    bool Ok() const { return m_ok; }

private:
    StreamScanner& m_scanner;
    bool m_ok = true;
};
