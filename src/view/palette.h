// kFigurePalette: the colours of figures and trajectories by index, stored as
// all reds, all greens, all blues (16 entries; 5 repeats black, 7 blue).
#pragma once

#include "base/geometry.h"

extern const int kFigurePalette[3][16];

// Colour of figure or trajectory `index` (0..24). Indices 16..24 take the
// colours of 0..8 again.
ColorRef FigurePaletteColor(int index);
