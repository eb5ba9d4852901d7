// The coordinates file (picture pixels, name ending in "###", 528 lines: the
// X and Y references of set 0 with their lengths, the origin, then landmarks
// 0..20 of all 25 figures) and its companion real-coordinates text (525
// lines, the same landmarks converted with reference set 0).
//
// Loading is positional, like a row of fscanf calls: no value is checked, a
// value that cannot be read leaves its field as it was and reading goes on.
#pragma once

#include <string>

#include "analysis/analysis_state.h"

// The chosen path with its last three characters (UTF-8 characters, not
// bytes) replaced by "###", whatever the extension: "a.txt" -> "a.###",
// "abcde" -> "ab###".
std::string CoordinatesPathFor(const std::string& chosenPath);

// The 528 lines of the coordinates file.
std::string FormatCoordinatesFile(const AnalysisState& state);
// The 525 lines of the real-coordinates text.
std::string FormatRealCoordinatesText(const AnalysisState& state);

// Each writes its file safely (temporary file, then renamed over the target);
// false when the file could not be written, the old one then stays whole, and
// `error` (when given) receives the system's reason.
bool WriteCoordinatesFile(const AnalysisState& state, const std::string& path,
                          int* error = nullptr);
bool WriteRealCoordinatesText(const AnalysisState& state, const std::string& path,
                              int* error = nullptr);

struct SaveCoordinatesResult {
    bool coordinatesWritten = false;
    bool realCoordinatesWritten = false;
    bool realCoordinatesTried = false;  // false when both names are the same
    int coordinatesError = 0;           // errno of a failed write, else 0
    int realCoordinatesError = 0;
};
// "Grabar": the coordinates file at CoordinatesPathFor(chosenPath), then the
// real-coordinates text at chosenPath. When both names are the same (a chosen
// name already ending in "###") only the coordinates file is written, so the
// file that can be loaded again is not overwritten by the text.
SaveCoordinatesResult SaveCoordinates(const AnalysisState& state, const std::string& chosenPath);

// "Recuperar": reads references, origin and landmarks of all 25 figures,
// sets m_measureLengthX/Y to the loaded lengths, the scale-set flags of set 0
// from the loaded references (RestoreScaleSetFlags) and recomputes the centre
// of gravity of every figure with the current m_cgSex. False (and the state
// unchanged) when the file cannot be opened; only regular files are opened.
bool LoadCoordinatesFile(AnalysisState& state, const std::string& path);
