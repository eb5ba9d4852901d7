// The film module: one open film for the whole program. Frame N is the N-th
// picture of the film's only video stream, counted from its first frame.
#pragma once

#include <string>

#include "base/geometry.h"
#include "image/canvas.h"
#include "base/message_sink.h"

inline constexpr int kMaxStreams = 50;
inline constexpr int kZoomQuarters = 4;

// Opens the film at `path` (as the user chose it); reports failures itself.
void AviOpen(const std::string& path, MessageSink& messages);
// Releases everything; safe when nothing is open.
void AviClose();
// Draws `frame` centred in a client area of `client` (left and top 0), or
// nothing when the film has not exactly one stream or the frame is missing.
void AviPaint(Canvas& canvas, const Rect& client, int frame);
