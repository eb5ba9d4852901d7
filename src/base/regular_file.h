// Opening files the user names as pictures, films or coordinates: only
// regular files are opened, so a named pipe, a device or a folder is refused
// at once instead of blocking the program in open() or read().
#pragma once

#include <cstdio>
#include <string>

// True when `path` names a regular file (symbolic links followed).
bool IsRegularFile(const std::string& path);

// Opens `path` for reading ("r" or "rb") when it names a regular file; null
// otherwise, with errno set (EINVAL for a file of another kind). The check is
// made on the opened file itself, so it cannot be raced.
std::FILE* OpenRegularFile(const std::string& path, const char* mode);
