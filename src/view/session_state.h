// The session kept for recovery after a crash: the whole state of the view
// (every field of the analysis, the picture or film shown and its frame, and
// whether the work was saved) as a text, and back.
#pragma once

#include <string>

class CVorView;

std::string FormatSessionState(const CVorView& view);
// Restores a text of FormatSessionState: the fields, then the picture or
// film opened again at its frame, then a full redraw. False, with nothing
// changed, when the text is not one whole session (cut short, damaged).
bool RestoreSessionState(CVorView& view, const std::string& text);
