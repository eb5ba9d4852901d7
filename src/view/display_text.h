// Texts of the system as the user reads them (UTF-8).
#pragma once

#include <string>

// Display text (UTF-8) of a landmark label: the stored byte 0xA4 becomes "ñ".
std::string LabelForDisplay(const char* label);
// The last `count` characters of a UTF-8 text (the whole text when shorter).
std::string LastChars(const std::string& text, int count);
// Pane 2 after "Seguir": how many proposed points to check ("Revisar: 2
// puntos", "Revisar: 1 punto", "Sin puntos dudosos").
std::string FollowReportText(int doubtful);
