// Shared helpers of the file tests: a private folder per test, whole-file
// reads, and a fresh analysis state on a 1024 x 768 screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

bool FileExists(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteRawFile(const std::string& path, const std::string& text);
// Names in a folder, "." and ".." left out, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

std::unique_ptr<AnalysisState> FreshState();

// printf into a std::string (C locale: tests run with the default locale).
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text glibc prints for 0.0 / 0.0 computed at run time ("-nan" on x86,
// where the default NaN has its sign bit set; "nan" elsewhere), padded to
// `width`.
std::string RuntimeNanText(int width);
