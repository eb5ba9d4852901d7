// Large buffers mapped on their own, straight from the kernel: they come
// zeroed (nothing needs to zero them again) and go back whole when freed.
#pragma once

#include <cstddef>
#include <cstdint>

// Buffers from this size on are worth a mapping of their own.
inline constexpr std::size_t kMappedFromBytes = std::size_t{256} << 10;

// A zeroed mapping of `bytes` (rounded up to whole pages); with `populate`
// every page is faulted in now, by the kernel in one call, rather than one
// fault at a time on first use. Null without memory.
std::uint8_t* MapPages(std::size_t bytes, bool populate);
// Gives back a mapping of MapPages (same `bytes`); null is ignored.
void UnmapPages(std::uint8_t* pages, std::size_t bytes);
