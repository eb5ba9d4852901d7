// Sequence names and type tests for graphic paths.
#include "image/picture_paths.h"

#include <cstdio>
#include <cstdlib>

// Tells film, JPEG and BMP paths apart by a text search and steps numbered names up or down by
// one. Both steps read the number through SequenceNumber and write it through
// FormatSequenceNumber. Only strings are handled, so a returned path may name no existing file.
std::string LowerCasePath(const std::string& path) {
    std::string lower = path;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

namespace {

// The type a path names: its extension alone when it is one of the three
// (a folder or the rest of the name may hold the other texts: /home/david/,
// /fotos/aviones/, /fotos/bmp/foto.jpg), else each text anywhere in it.
bool PathNames(const std::string& path, const char* text) {
    const std::string lower = LowerCasePath(path);
    if (lower.size() >= 4) {
        const std::string extension = lower.substr(lower.size() - 4);
        if (extension == ".avi" || extension == ".jpg" || extension == ".bmp")
            return extension.compare(1, 3, text) == 0;
    }
    return lower.find(text) != std::string::npos;
}

}  // namespace

bool PathNamesFilm(const std::string& path) {
    return PathNames(path, "avi");
}

bool PathNamesJpeg(const std::string& path) {
    return PathNames(path, "jpg");
}

bool PathNamesBmp(const std::string& path) {
    return PathNames(path, "bmp");
}

bool SequenceNumber(const std::string& path, int& number) {
    if (path.size() < 7)
        return false;
    const std::string digits = path.substr(path.size() - 7, 3);
    // Text without leading digits reads as 0, so photo.jpg still returns true.
    number = std::atoi(digits.c_str());  // three characters: no overflow
    return true;
}

std::string FormatSequenceNumber(int number) {
    char text[16];  // any int fits
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

namespace {

// The name rebuilt from its first L-7 characters, the number moved by the
// given amount and its last 4 characters: forward and back are inverse.
std::string StepSequencePath(const std::string& path, int by) {
    int number = 0;
    if (!SequenceNumber(path, number))
        return path;
    const std::size_t length = path.size();
    return path.substr(0, length - 7) + FormatSequenceNumber(number + by) +
           path.substr(length - 4);
}

}  // namespace

std::string NextSequencePath(const std::string& path) {
    return StepSequencePath(path, 1);
}

std::string PreviousSequencePath(const std::string& path) {
    return StepSequencePath(path, -1);
}
