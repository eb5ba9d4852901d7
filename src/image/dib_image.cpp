// Buffer operations on 24-bit pixel blocks: the readers' top-down RGB layout
// and the view's bottom-up BGR layout are turned into each other in place.
#include "image/dib_image.h"

#include <cstring>
#include <new>

#include "base/picture_budget.h"

// The block is treated as one run of width * height * 3 bytes, so its rows must carry no padding.
// Green stays put, and a second call restores the first order.
bool SwapRedBlue(std::uint8_t* buffer, int width, int height) {
    if (buffer == nullptr)
        return false;
    if (width <= 0 || height <= 0)
        return true;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::uint8_t* p = buffer;
    std::size_t i = 0;
    // Four pixels (12 bytes) at a time: loads and stores the compiler can
    // keep in registers.
    for (; i + 4 <= pixels; i += 4, p += 12) {
        std::uint8_t a0 = p[0], a3 = p[3], a6 = p[6], a9 = p[9];
        p[0] = p[2];
        p[2] = a0;
        p[3] = p[5];
        p[5] = a3;
        p[6] = p[8];
        p[8] = a6;
        p[9] = p[11];
        p[11] = a9;
    }
    for (; i < pixels; ++i, p += 3) {
        std::uint8_t t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
    return true;
}

// rowBytes is also the distance between rows, so padded rows need their full stride here. The
// scratch row is allocated before anything moves, so a false return leaves the buffer as it was.
bool FlipRows(std::uint8_t* buffer, int rowBytes, int rows) {
    if (buffer == nullptr)
        return false;
    if (rowBytes <= 0 || rows <= 1)
        return true;
    const std::size_t len = static_cast<std::size_t>(rowBytes);
    // One scratch row is enough to exchange two rows.
    std::unique_ptr<std::uint8_t[]> scratch(new (std::nothrow) std::uint8_t[len]);
    if (!scratch)
        return false;
    for (int i = 0; i < rows / 2; ++i) {  // the middle row of an odd count stays
        std::uint8_t* top = buffer + static_cast<std::size_t>(i) * len;
        std::uint8_t* bottom = buffer + static_cast<std::size_t>(rows - 1 - i) * len;
        std::memcpy(scratch.get(), top, len);
        std::memcpy(top, bottom, len);
        std::memcpy(bottom, scratch.get(), len);
    }
    return true;
}

PixelBlock MakeAlignedCopy(const std::uint8_t* buffer, int width, int height, int& stride) {
    if (buffer == nullptr || width < 0 || height < 0)
        return nullptr;
    // Width 5 has 15 bytes of pixels: (120 + 31) / 32 = 4 words, a stride of 16. Computed in 64
    // bits because width * 24 can overflow an int.
    const long long s = ((static_cast<long long>(width) * 24 + 31) / 32) * 4;
    if (s > 0x7fffffff)
        return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t total = static_cast<std::size_t>(s) * static_cast<std::size_t>(height);
    // An empty picture still gets one byte, so a null result always means failure.
    PixelBlock copy(new (std::nothrow) std::uint8_t[total == 0 ? 1 : total]);
    if (!copy)
        return nullptr;
    // Copied row by row because the two strides differ; the padding bytes, at most 3 a row, are
    // left uninitialised.
    for (int r = 0; r < height; ++r) {
        std::memcpy(copy.get() + static_cast<std::size_t>(r) * static_cast<std::size_t>(s),
                    buffer + static_cast<std::size_t>(r) * rowBytes, rowBytes);
    }
    stride = static_cast<int>(s);
    return copy;
}

std::string PictureTooLargeMessage(long long width, long long height) {
    return "Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than " + std::to_string(kPictureBudgetBytes >> 20) + " MiB";
}

void RecycledPixels::Keep(PixelBlock block, std::size_t bytes) {
    m_block = std::move(block);
    m_bytes = m_block ? bytes : 0;
}

PixelBlock RecycledPixels::Take(std::size_t bytes) {
    // The size must match exactly; a larger block is not reused. Moving out of m_block leaves it
    // null, and the block still has its old bytes in it.
    if (m_block && m_bytes == bytes) {
        m_bytes = 0;
        return std::move(m_block);
    }
    Release();  // never two pictures' worth at once
    return PixelBlock(new (std::nothrow) std::uint8_t[bytes == 0 ? 1 : bytes]);
}

void RecycledPixels::Release() {
    m_block.reset();
    m_bytes = 0;
}

const std::uint8_t* AlignedRows::For(const std::uint8_t* pixels, int width, int height,
                                     std::uint64_t version, int& stride) {
    if (pixels == nullptr || width < 0 || height < 0)
        return nullptr;
    const long long rowBytes = static_cast<long long>(width) * 3;
    // Width 4 gives 12 bytes and is drawn directly; width 6 gives 18 and needs a copy with a
    // stride of 20.
    if (rowBytes % 4 == 0 && rowBytes <= 0x7fffffff) {
        Release();  // the picture's own rows are aligned: drawn as they are
        stride = static_cast<int>(rowBytes);
        return pixels;
    }
    // The version is part of the key because a new picture may sit at the same address with the
    // same size, as in a recycled block. A pointer into the copy lasts until the next rebuild or
    // Release.
    if (!m_copy || m_source != pixels || m_width != width || m_height != height ||
        m_version != version) {
        // The old copy goes first, so two are never held together. If the new one fails, m_copy
        // stays null and the next call tries again.
        Release();
        int s = 0;
        m_copy = MakeAlignedCopy(pixels, width, height, s);
        if (!m_copy)
            return nullptr;
        m_source = pixels;
        m_width = width;
        m_height = height;
        m_version = version;
        m_stride = s;
    }
    stride = m_stride;
    return m_copy.get();
}

void AlignedRows::Release() {
    m_copy.reset();
    m_source = nullptr;
    m_width = 0;
    m_height = 0;
    m_stride = 0;
}
