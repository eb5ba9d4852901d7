// Expected texts of the file formats, made with the C library as the formats
// are written.
#pragma once

#include <string>
#include <vector>

// printf into a std::string (C locale: tests run with the default locale).
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text glibc prints for 0.0 / 0.0 computed at run time ("-nan" on x86,
// where the default NaN has its sign bit set; "nan" elsewhere), padded to
// `width`.
std::string RuntimeNanText(int width);

// The rows of a comma-separated text without quoting, as the CSV export
// writes it: one row a line, cells split at every comma.
std::vector<std::vector<std::string>> CsvRows(const std::string& text);
