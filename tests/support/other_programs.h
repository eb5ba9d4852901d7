// Pictures made and decoded by other programs (cjpeg, djpeg, jpegtran,
// ImageMagick's convert, FFmpeg), run through the shell, for tests that hold
// the readers to what those programs make of the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The command run by the shell, its standard error kept in `errors` when
// given; true when it exited with status 0.
bool RunCommand(const std::string& command, std::string* errors = nullptr);

// A picture as a binary PPM (P6) or PGM (P5) of 8-bit samples holds it: rows
// top-down, red, green, blue (a grey sample repeated three times).
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
// False for anything but a whole 8-bit P5 or P6 file.
bool ParsePnm(const std::vector<std::uint8_t>& file, RgbPicture& picture);

// The same picture in the view's layout: rows bottom-up, blue, green, red.
std::vector<std::uint8_t> ViewLayout(const RgbPicture& picture);

// Writes a w x h P6 file of varied colours (every pixel differs from its
// neighbours, so that subsampling and row order show).
void WriteTestPpm(const std::string& path, int w, int h);

// Single quotes for the shell.
std::string ShellQuote(const std::string& text);
// `command` with every {in} and {out} replaced by the quoted paths.
std::string FilledCommand(std::string command, const std::string& in, const std::string& out);
