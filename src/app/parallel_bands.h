// Work on the rows of big pictures split into bands on a few helper threads
// kept for it; the calling thread takes its share and returns when all bands
// are done.
#pragma once

#include <functional>

// Calls work(band) for band = 0 .. bands - 1, spread over the helpers. From
// the GUI thread; from any other thread the bands run on the caller alone.
void RunBands(int bands, const std::function<void(int)>& work);
