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

// The type tests can overlap: avi/salto007.jpg passes both this one and PathNamesJpeg.
bool PathNamesFilm(const std::string& path) {
    return LowerCasePath(path).find("avi") != std::string::npos;
}

bool PathNamesJpeg(const std::string& path) {
    return LowerCasePath(path).find("jpg") != std::string::npos;
}

bool PathNamesBmp(const std::string& path) {
    return LowerCasePath(path).find("bmp") != std::string::npos;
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

std::string NextSequencePath(const std::string& path) {
    int number = 0;
    if (!SequenceNumber(path, number))
        return path;
    const std::size_t length = path.size();
    // From 999 the name grows: salto999.jpg gives salto1000.jpg, whose 000 then steps to
    // salto1001.jpg.
    return path.substr(0, length - 7) + FormatSequenceNumber(number + 1) + path.substr(length - 4);
}

std::string PreviousSequencePath(const std::string& path) {
    int number = 0;
    if (!SequenceNumber(path, number))
        return path;
    const std::string digits = path.substr(path.size() - 7, 3);
    const std::string replacement = FormatSequenceNumber(number - 1);
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = path.find(digits); at != std::string::npos;
         at = path.find(digits, from)) {
        result.append(path, from, at - from);
        result += replacement;
        // Resuming past the match in the original path keeps replaced text from being searched
        // again.
        from = at + digits.size();
    }
    result.append(path, from, std::string::npos);
    return result;
}
