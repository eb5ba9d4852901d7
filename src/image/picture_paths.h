// Picture-path rules: the type of a graphic by its extension ".avi", ".jpg"
// or ".bmp", or for any other name by the texts "avi", "jpg" and "bmp"
// anywhere in its lower-cased path; and the names of the next and
// previous members of a numbered sequence (...salto007.jpg: the three
// characters before the dot and three-letter extension hold the number).
//
// The one thing to know: these work on the name as the user chose it; only
// the type test looks at a lower-cased copy, so files are opened under their
// real names on a case-sensitive file system.
#pragma once

#include <string>

// ASCII lower-casing (the C locale's tolower), byte by byte.
std::string LowerCasePath(const std::string& path);

// Without regard to case: a path ending in ".avi", ".jpg" or ".bmp" names
// that one type only, whatever its folders hold; any other path names each
// type whose text it holds anywhere, folders included.
bool PathNamesFilm(const std::string& path);  // "avi"
bool PathNamesJpeg(const std::string& path);  // "jpg"
bool PathNamesBmp(const std::string& path);   // "bmp"

// The number of a sequence member: atoi of the three characters that start
// 7 characters before the end. Paths shorter than 7 characters have none.
bool SequenceNumber(const std::string& path, int& number);
// The number formatted with "%03d": "008", "100", "-01", "1000".
std::string FormatSequenceNumber(int number);
// Next and previous members: the name rebuilt from its first L-7
// characters, the number plus or minus one and its last 4 characters, so
// only the name's own number changes (c:\007\salto007.jpg goes back to
// c:\007\salto006.jpg). A path shorter than 7 characters is returned
// unchanged.
std::string NextSequencePath(const std::string& path);
std::string PreviousSequencePath(const std::string& path);
