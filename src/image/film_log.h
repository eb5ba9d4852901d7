// FFmpeg's messages about the films read, and the film module's own notes:
// kept (the latest few) for whoever shows them, the window or a test, never
// printed to the terminal. Any thread may log; readers take a copy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Routes FFmpeg's log here, warnings and errors only; the first call does it.
void InstallFilmLog();

// A note of the film module's own, beside FFmpeg's.
void FilmLogNote(const std::string& text);

// The messages kept, oldest first; Take also empties the log.
std::vector<std::string> FilmLogLines();
std::vector<std::string> TakeFilmLog();

inline constexpr std::size_t kFilmLogLines = 64;
