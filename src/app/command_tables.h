// The shell's resources as data: the main menu, the toolbar's button table
// and the prompt/tooltip string table. The window is built from these tables
// and the tests compare them with what the window shows.
#pragma once

#include <span>
#include <string>

// One line of the main menu. Kind Popup opens a submenu whose entries follow
// up to the matching End; a top-level menu is a Popup at depth 0.
struct MenuEntry {
    enum Kind { Item, Separator, Popup, End };
    Kind kind;
    int id;            // Item: the command id
    const char* text;  // Item, Popup: the text ("&" mnemonic, "\t" key label)
};

std::span<const MenuEntry> MainMenuTable();

// The toolbar's 39 entries; 0 is a separator. The k-th button (separators
// not counted) shows image k of the toolbar strip.
inline constexpr int kToolbarEntryCount = 39;
inline constexpr int kToolbarButtonCount = 24;
extern const int kToolbarButtons[kToolbarEntryCount];

// The string of a command: a prompt, optionally "\n" and a tooltip; null
// when the command has none.
const char* CommandString(int id);
// The prompt part (before "\n") and the tooltip part (after it; "" when none).
std::string CommandPrompt(int id);
std::string CommandTooltip(int id);

// Texts of the main frame's resource set.
inline constexpr const char* kDocumentString = "KVX Kinovex  ver. 2.1\nKVX\nKVX dc";
inline constexpr const char* kWindowTitle = "KVX Kinovex  ver. 2.1";
inline constexpr const char* kAppTitle = "KVX. Kinovex. ver. 2.1";
inline constexpr const char* kToolbarCaption = "Barra de Herramientas";

// Control ids by which the frame finds its bars.
inline constexpr int kToolbarControlId = 2;
inline constexpr int kStatusBarControlId = 101;
inline constexpr int kReBarControlId = 59396;

// The six status panes: pane 0 stretches, the others have these widths.
inline constexpr int kStatusPaneCount = 6;
inline constexpr int kStatusPaneWidths[kStatusPaneCount] = {0, 175, 150, 45, 45, 150};
// The longest text each pane is made for: a pane is at least as wide as this
// text in the bar's font (the widths above are too narrow for most fonts).
// The pointer readout, a distance measured in pixels, the sex, the log
// count, a film's name with its frame, time and last-frame mark.
inline constexpr const char* kStatusPaneWidest[kStatusPaneCount] = {
    "",
    "  P:0000,0000   R:0000.00,0000.00",
    " X=000.00 Y=000.00 R=000.00",
    " Hombre",
    " Log 299 ",
    "...alto_1080p60.mp4 : 1234  12.345 s (\xC3\xBAltimo)",
};
