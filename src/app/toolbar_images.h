// The toolbar strip: 23 images of 16 x 16 pixels side by side, one per
// button in button-table order, drawn here in code.
#pragma once

#include <QImage>

inline constexpr int kToolbarImageSize = 16;

// The whole strip, 368 x 16.
QImage ToolbarStrip();
// Image k of the strip.
QImage ToolbarImage(const QImage& strip, int k);
