// Work on the rows of big pictures split into bands on Qt's global thread
// pool; the calling thread takes its share and returns when all are done.
#pragma once

#include <functional>

// Calls work(band) for band = 0 .. bands - 1, spread over the pool.
void RunBands(int bands, const std::function<void(int)>& work);
