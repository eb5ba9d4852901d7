/*
 * Maps key names to command ids and tells whether a text names a key at all. Both public lookups
 * first bring the text to one canonical spelling, so case and modifier order do not matter; an
 * empty canonical form means that the text is not a combination. AcceleratorCommand then searches
 * the table, while IsKeyName checks only the final key against the known names.
 */
#include "view/commands.h"

#include <cctype>
#include <vector>

// The search stops at the first match, so a key should appear once; a command may have several
// keys, as kEditCopy has. The size is repeated in the header and must change with the rows.
const Accelerator kAccelerators[31] = {
    {"Ctrl+C", cmd::kEditCopy},
    {"Ctrl+N", cmd::kFileNew},
    {"Ctrl+O", cmd::kFileOpen},
    {"Ctrl+Alt+P", cmd::kFixedPoint},
    {"Ctrl+R", cmd::kPreviousTrajectory},
    {"Ctrl+S", cmd::kFileSave},
    {"Ctrl+T", cmd::kNextTrajectory},
    {"Ctrl+V", cmd::kEditPaste},
    {"Alt+Backspace", cmd::kEditUndo},
    {"Shift+Delete", cmd::kEditCut},
    {"Down", cmd::kTrajectoryForward},
    {"F1", cmd::kTakeoffPanel},
    {"F6", cmd::kNextPane},
    {"Shift+F6", cmd::kPrevPane},
    {"Ctrl+Insert", cmd::kEditCopy},
    {"Shift+Insert", cmd::kEditPaste},
    {"Left", cmd::kPreviousLandmark},
    {"Right", cmd::kNextLandmark},
    {"Space", cmd::kNextImage},
    {"Up", cmd::kTrajectoryBack},
    {"Ctrl+X", cmd::kEditCut},
    {"Ctrl+Z", cmd::kEditUndo},
    {"F2", cmd::kFollow},
    {"Ctrl+Plus", cmd::kZoomIn},
    {"Ctrl+Minus", cmd::kZoomOut},
    {"Ctrl+0", cmd::kFitWindow},
    {"Ctrl+1", cmd::kActualSize},
    {"Ctrl+J", cmd::kGoToFrame},
    {"Home", cmd::kFirstFrame},
    {"End", cmd::kLastFrame},
    {"Tab", cmd::kNextDoubtful},
};

namespace {

// tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "ctrl+alt+p" style: modifiers sorted Ctrl, Alt, Shift, the key lower-cased.
// Empty when the text is not a key combination.
std::string Canonical(const std::string& key) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : key) {
        // A '+' separates only when something precedes it; otherwise it becomes part of the key.
        // "Ctrl++" thus yields "ctrl++", while "Ctrl+" leaves no key and is refused.
        if (c == '+' && !part.empty()) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (part.empty())
        return "";
    parts.push_back(part);
    // Flags make order and repetition irrelevant: "Shift+Ctrl+X" and "Ctrl+Shift+X" both become
    // "ctrl+shift+x". An unknown modifier rejects the whole text.
    bool ctrl = false, alt = false, shift = false;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string m = Lower(parts[i]);
        if (m == "ctrl")
            ctrl = true;
        else if (m == "alt")
            alt = true;
        else if (m == "shift")
            shift = true;
        else
            return "";
    }
    std::string out;
    if (ctrl)
        out += "ctrl+";
    if (alt)
        out += "alt+";
    if (shift)
        out += "shift+";
    return out + Lower(parts.back());
}

// The keys a keyboard has, by the names the table writes them with,
// lower-cased; letters and digits are checked apart.
constexpr const char* kKeyNames[] = {
    "space", "tab",   "enter",  "return",   "escape", "backspace", "insert", "delete",
    "home",  "end",   "pageup", "pagedown", "left",   "right",     "up",     "down",
    "plus",  "minus", "pause",  "f1",       "f2",     "f3",        "f4",     "f5",
    "f6",    "f7",    "f8",     "f9",       "f10",    "f11",       "f12",
};

}  // namespace

bool IsKeyName(const std::string& key) {
    const std::string wanted = Canonical(key);
    if (wanted.empty())
        return false;
    // Takes what follows the last '+'. For "ctrl++" that is empty, which matches no name, so the
    // plus key counts only when written "Plus".
    const std::size_t plus = wanted.rfind('+');
    const std::string last = plus == std::string::npos ? wanted : wanted.substr(plus + 1);
    if (last.size() == 1)
        return std::isalnum(static_cast<unsigned char>(last[0])) != 0;
    for (const char* name : kKeyNames) {
        if (last == name)
            return true;
    }
    return false;
}

int AcceleratorCommand(const std::string& key) {
    const std::string wanted = Canonical(key);
    if (wanted.empty())
        return 0;
    for (const Accelerator& a : kAccelerators) {
        // Table entries pass through Canonical too, so they can keep their readable spelling:
        // "alt+CTRL+p" finds "Ctrl+Alt+P".
        if (Canonical(a.key) == wanted)
            return a.command;
    }
    return 0;
}
