/*
 * Gives tests a temporary folder that lives as long as its TempFolder object, plus helpers that
 * read, write and list files whole. The constructor draws random names until NeutralTempName
 * accepts one, and the destructor removes the tree. ReadFile, ReadBytes and FolderEntries return
 * an empty result for a path that cannot be opened, so FileExists is needed to tell a missing file
 * from an empty one.
 */
#include "support/temp_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

// The process id keeps parallel processes apart, but the same name asked for twice in one process
// gives the same path. No separator is added because TempDir ends with one.
std::string ProcessTempPath(const std::string& name) {
    return testing::TempDir() + "kvx" + std::to_string(static_cast<long>(getpid())) + "_" + name;
}

bool NeutralTempName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"txt", "plt", "log", "avi", "jpg", "bmp"}) {
        if (lower.find(word) != std::string::npos)
            return false;
    }
    int digits = 0;
    for (char c : lower) {
        // Counts the current run of digits, not their total: "a12b34" passes and "a123" does not.
        digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
        if (digits == 3)
            return false;
    }
    return true;
}

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    const std::string root = base != nullptr && *base != '\0' ? base : "/tmp";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // mkdtemp overwrites the six X's in place, so each attempt needs a fresh pattern.
        std::string pattern = root + "/kvx-files-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary folder";
            return;
        }
        // Only the part after the root is judged, since another attempt cannot change the root.
        if (NeutralTempName(pattern.substr(root.size()))) {
            m_path = pattern;
            return;
        }
        rmdir(pattern.c_str());
    }
}

TempFolder::~TempFolder() {
    if (m_path.empty())
        return;
    // The error_code overloads keep filesystem errors from throwing out of the destructor.
    std::error_code ignored;
    // Make read-only folders removable again.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator enters a folder on the increment after this body, so the permissions are
        // opened before its contents are listed.
        if (it->is_directory(ignored)) {
            chmod(it->path().c_str(), 0700);
        }
    }
    std::filesystem::remove_all(m_path, ignored);
}

bool FileExists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling symbolic link counts as existing, as does a
    // folder.
    return lstat(path.c_str(), &info) == 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteRawFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator has no specified order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
