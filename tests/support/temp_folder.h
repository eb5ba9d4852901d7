// A private folder per test, removed with everything in it, and whole-file
// reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether a name made at random can stand in a path the program reads: the
// picture commands take the type of a name not ending in ".avi", ".jpg" or
// ".bmp" from those texts anywhere in its path, the export its outputs from
// "txt", "plt" and "log" (any case); nor three digits in a row, so that no
// folder reads like a sequence's number. A temporary folder's random part
// holds none of these.
bool NeutralTempName(const std::string& name);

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

// A path for `name` in the system's temporary folder that the tests of no
// other process use at the same time (builds and sanitizer runs side by side).
std::string ProcessTempPath(const std::string& name);

bool FileExists(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteRawFile(const std::string& path, const std::string& text);
// The same for bytes.
std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Names in a folder, "." and ".." left out, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
