// The answers of replay scripts: `answer DIALOG ok|cancel|close|no
// [MEMBER=VALUE ...]` (no only for SaveChanges) turned into a typed answer for the scripted
// platform.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "headless/scripted_platform.h"

bool IsKnownDialog(const std::string& dialog);

// Checks the dialog name and every member against the dialog's Exchange list;
// false with `error` set when one is unknown or a value does not fit its
// member (check boxes take 0 or 1, radio groups -1 up to their last button).
bool ParseDialogAnswer(const std::string& dialog, DialogAnswer::Kind kind,
                       const std::vector<std::pair<std::string, std::string>>& values,
                       DialogAnswer& answer, std::string* error);
