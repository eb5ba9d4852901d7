// The still picture as held by the view: bottom-up rows of blue, green, red,
// unpadded. The readers return top-down red-green-blue blocks; SwapRedBlue and
// FlipRows turn one layout into the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using PixelBlock = std::unique_ptr<std::uint8_t[]>;

bool SwapRedBlue(std::uint8_t* buffer, int width, int height);
bool FlipRows(std::uint8_t* buffer, int rowBytes, int rows);
// Copy with rows padded to stride = ((width * 24 + 31) / 32) * 4; stride is
// written only on success. Null for a null buffer or a failed allocation.
PixelBlock MakeAlignedCopy(const std::uint8_t* buffer, int width, int height, int& stride);

// What a reader says when a picture would not fit the picture budget
// (base/picture_budget.h): "Picture too large: W x H pixels, more than 256 MiB".
std::string PictureTooLargeMessage(long long width, long long height);

// The block of the picture a load replaces, kept for that load: a reader that
// needs a block of the same size decodes into it instead of allocating (and
// faulting in) a new one. Sequences of same-sized pictures then step without
// allocations.
class RecycledPixels {
public:
    // Keeps `block`, which holds `bytes` bytes (nothing for a null block).
    void Keep(PixelBlock block, std::size_t bytes);
    // A block of `bytes` bytes: the kept one when it has that size, else a
    // new one (the kept one is released first). Null when memory cannot be had.
    PixelBlock Take(std::size_t bytes);
    // Releases what a load did not take.
    void Release();
    bool Holds() const { return m_block != nullptr; }

private:
    PixelBlock m_block;
    std::size_t m_bytes = 0;
};

// The rows a picture is drawn from: the picture's own when its rows are a
// multiple of 4 bytes long (as every width that is a multiple of 4 gives),
// else a copy with padded rows (MakeAlignedCopy) made once for each picture
// and kept until the picture changes.
class AlignedRows {
public:
    // Rows for the picture at `pixels` (width x height, unpadded) whose
    // contents are those of `version`; null when a copy cannot be had.
    const std::uint8_t* For(const std::uint8_t* pixels, int width, int height,
                            std::uint64_t version, int& stride);
    void Release();
    bool HoldsCopy() const { return m_copy != nullptr; }

private:
    PixelBlock m_copy;
    const std::uint8_t* m_source = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    std::uint64_t m_version = 0;
};
