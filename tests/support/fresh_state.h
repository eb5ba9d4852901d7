// A fresh analysis state on a 1024 x 768 screen, for tests of the layers
// that read and write it.
#pragma once

#include <memory>

#include "analysis/analysis_state.h"

inline std::unique_ptr<AnalysisState> FreshState() {
    return std::make_unique<AnalysisState>(Rect{0, 0, 1024, 768});
}
