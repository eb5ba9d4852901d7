// Output lines of the replay format for what the user saw on the scripted
// platform: message "TEXT" / dialog NAME ok|cancel / pane N "TEXT" /
// panel TakeoffData shown|hidden "VX" "VY" "ANGLE".
#pragma once

#include <string>

#include "headless/scripted_platform.h"

std::string ShownLine(const ShownEvent& event);
