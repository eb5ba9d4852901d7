// The process's own limits and measures, for tests of what a full disk or a
// large input does: a cap on the size of the files it writes, and its peak
// resident memory.
#pragma once

#include <cstdint>
#include <functional>

// Runs `run` with every file the process writes held at `bytes`, as a disk
// that fills up during the write (EFBIG instead of ENOSPC, also for root).
void WithFileSizeLimit(std::uint64_t bytes, const std::function<void()>& run);

// The peak resident memory since the start or the last reset (VmHWM), in
// bytes; -1 when unknown.
std::int64_t PeakResidentBytes();
// Starts the peak anew; false when the system does not let it.
bool ResetPeakResident();
