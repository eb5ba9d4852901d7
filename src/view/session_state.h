// The session kept for recovery after a crash: the whole state of the view
// (every field of the analysis, the picture or film shown and its frame, and
// whether the work was saved) as a text, and back.
#pragma once

#include <string>
#include <vector>

class CVorView;

// What the last text made with it wrote of each field, with the bytes it was
// written from: a field holding the same bytes again is not written out
// again (after a step through a film only the picture's fields change).
struct SessionTextMemo {
    struct Field {
        std::string bytes;  // the value as bytes (texts with their lengths)
        std::string line;   // the field's line
    };
    std::vector<Field> fields;  // in the order they are written
    std::string scratch;
};

// `memo` (when given) is used and kept up to date; the text is the same
// with it as without it.
std::string FormatSessionState(const CVorView& view, SessionTextMemo* memo = nullptr);
// Restores a text of FormatSessionState: the fields, then the picture or
// film opened again at its frame, then a full redraw. False, with nothing
// changed, when the text is not one whole session (cut short, damaged).
bool RestoreSessionState(CVorView& view, const std::string& text);
