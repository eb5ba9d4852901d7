// The toolbar strip: 23 images of 16 x 16 pixels side by side, one per
// button in button-table order, drawn here in code.
#pragma once

#include <QImage>

inline constexpr int kToolbarImageSize = 16;

// The whole strip, 368 x 16.
QImage ToolbarStrip();
// Whether `strip` holds `images` images (a strip that could not be made is
// null).
bool ToolbarStripFits(const QImage& strip, int images);
// Buttons of the toolbar table, separators left out.
int ToolbarButtonCount();
// Image k of the strip.
QImage ToolbarImage(const QImage& strip, int k);
