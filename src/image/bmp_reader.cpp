// BMP reading. The fields are taken one after the other from offset 0 and
// m_bytesRead counts what the file has supplied, exactly as the per-byte
// reader did: it decides the palette check, the skip to the pixel data and
// the row padding. Only the I/O differs: a 64 KiB buffer and whole rows.
#include "image/bmp_reader.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/picture_budget.h"
#include "base/regular_file.h"

namespace {

// Sequential reads of a file through a buffer; never seeks.
class ByteSource {
public:
    explicit ByteSource(std::FILE* file) : m_file(file), m_buffer(kBufferSize) {}

    // The next byte, or -1 at the end of the file.
    int Get() {
        if (m_pos == m_len && !Fill())
            return -1;
        return m_buffer[m_pos++];
    }

    // Up to n bytes into dst; the count actually read.
    std::size_t Read(std::uint8_t* dst, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            if (m_pos == m_len) {
                if (m_eof)
                    break;
                if (n - done >= kBufferSize) {  // large read: straight into dst
                    const std::size_t want = n - done;
                    const std::size_t got = std::fread(dst + done, 1, want, m_file);
                    done += got;
                    if (got < want)
                        m_eof = true;
                    break;
                }
                if (!Fill())
                    break;
            }
            std::size_t take = m_len - m_pos;
            if (take > n - done)
                take = n - done;
            std::memcpy(dst + done, m_buffer.data() + m_pos, take);
            m_pos += take;
            done += take;
        }
        return done;
    }

    // Discards up to n bytes; the count actually discarded.
    long long Skip(long long n) {
        long long done = 0;
        while (n > 0) {
            if (m_pos == m_len && !Fill())
                return done;
            long long take = static_cast<long long>(m_len - m_pos);
            if (take > n)
                take = n;
            m_pos += static_cast<std::size_t>(take);
            n -= take;
            done += take;
        }
        return done;
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    bool Fill() {
        if (m_eof)
            return false;
        m_pos = 0;
        m_len = std::fread(m_buffer.data(), 1, kBufferSize, m_file);
        if (m_len < kBufferSize)
            m_eof = true;
        return m_len > 0;
    }

    std::FILE* m_file;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    bool m_eof = false;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::uint32_t LittleEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

}  // namespace

PixelBlock BmpReader::ReadBmp(std::string path, int& width, int& height) {
    return Read(path, width, height, false, nullptr);
}

PixelBlock BmpReader::ReadBmpAsDib(std::string path, int& width, int& height,
                                   RecycledPixels* recycled) {
    return Read(path, width, height, true, recycled);
}

PixelBlock BmpReader::ReadBmpAsDib(std::string path, int& width, int& height, MessageSink& messages,
                                   RecycledPixels* recycled) {
    PixelBlock block = Read(path, width, height, true, recycled);
    if (!block)
        messages.ShowMessage(m_errorText, MessageIcon::None, "");
    return block;
}

PixelBlock BmpReader::Read(const std::string& path, int& width, int& height, bool dibLayout,
                           RecycledPixels* recycled) {
    width = 0;
    height = 0;
    m_errorText = "OK";
    m_bytesRead = 0;
    // The count as a wide number; m_bytesRead mirrors it.
    long long consumed = 0;
    auto fail = [&](const char* message) {
        m_errorText = message;
        m_bytesRead = consumed > INT_MAX ? INT_MAX : static_cast<int>(consumed);
        return PixelBlock();
    };

    // Only a regular file: a pipe or a device would block or never end.
    std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFile(path, "rb"));
    if (!file) {
        m_errorText = std::string(kBmpCantOpen) + path;
        return nullptr;
    }
    long long fileSize = -1;
    struct stat st;
    if (fstat(fileno(file.get()), &st) == 0)
        fileSize = st.st_size;
    ByteSource source(file.get());

    // Signature, one byte at a time.
    int b = source.Get();
    if (b < 0)
        return fail(kBmpHeaderReadError);
    ++consumed;
    int m = source.Get();
    if (m < 0)
        return fail(kBmpHeaderReadError);
    ++consumed;
    if (b != 0x42 || m != 0x4D)
        return fail(kBmpNotBmp);

    // Offsets 2..53, field by field: a short field is a read error.
    static constexpr int kFieldWidths[] = {4, 2, 2, 4, 4, 4, 4, 2, 2, 4, 4, 4, 4, 4, 4};
    std::uint32_t fields[15];
    for (int i = 0; i < 15; ++i) {
        std::uint8_t raw[4];
        const int w = kFieldWidths[i];
        if (source.Read(raw, static_cast<std::size_t>(w)) < static_cast<std::size_t>(w)) {
            return fail(kBmpHeaderReadError);
        }
        fields[i] = LittleEndian(raw, w);
        consumed += w;
    }
    const long long pixelOffset = fields[3];
    const long long infoHeaderSize = fields[4];
    const std::int32_t headerWidth = static_cast<std::int32_t>(fields[5]);
    const std::int32_t headerHeight = static_cast<std::int32_t>(fields[6]);
    const int bitsPerPixel = static_cast<int>(fields[8]);
    const std::uint32_t compression = fields[9];
    long long coloursUsed = fields[13];

    if (compression != 0)
        return fail(kBmpCompressed);
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) {
        return fail(kBmpUnsupportedDepth);
    }
    if (coloursUsed == 0)
        coloursUsed = 1LL << bitsPerPixel;

    // Palette: blue, green, red kept, the reserved byte read and dropped.
    std::vector<std::uint8_t> palette;
    if (bitsPerPixel != 24) {
        // The palette follows the info header: the 40 bytes read above, or a
        // longer header (108 and 124 bytes for the version 4 and 5 headers),
        // whose fields past the first 40 are read and dropped. A smaller size
        // is ignored, as it is for 24-bit files: the 40 bytes were read.
        if (infoHeaderSize > 40 && 14 + infoHeaderSize > pixelOffset)
            return fail(kBmpBadHeaderSize);
        if (infoHeaderSize > 40) {
            const long long extra = infoHeaderSize - 40;
            const long long skipped = source.Skip(extra);
            consumed += skipped;
            if (skipped < extra)
                return fail(kBmpHeaderReadError);
        }
        // A palette longer than the rest of the file cannot be read whole: the
        // read would come short, so fail as it would without allocating it.
        if (fileSize >= 0 && coloursUsed * 4 > fileSize - consumed) {
            consumed = fileSize;
            return fail(kBmpHeaderReadError);
        }
        try {
            palette.resize(static_cast<std::size_t>(coloursUsed) * 4);
        } catch (const std::bad_alloc&) {
            return fail(kBmpPaletteMemory);
        }
        std::size_t got = source.Read(palette.data(), palette.size());
        consumed += static_cast<long long>(got);
        if (got < palette.size())
            return fail(kBmpHeaderReadError);
    }

    if (consumed > pixelOffset)
        return fail(kBmpCorruptPalette);
    source.Skip(pixelOffset - consumed);  // the skip reads are not examined
    consumed = pixelOffset;

    if (headerHeight < 0)
        return fail(kBmpTopDown);
    if (headerWidth <= 0 || headerHeight == 0)
        return fail(kBmpBadSize);

    const long long w = headerWidth;
    const long long h = headerHeight;
    const long long rowDataBytes = bitsPerPixel == 24 ? w * 3 : (w * bitsPerPixel + 7) / 8;
    const long long fileRowBytes = (rowDataBytes + 3) / 4 * 4;
    // The file must supply its pixel data before a block is allocated for
    // it. Rows are counted from the pixel offset; a file may end inside its
    // last row, but one that cannot hold the rows before it, or (a one-row
    // picture) half of its only row, is refused rather than answered with a
    // mostly unwritten block. Products are formed only once known to be small.
    if (fileSize >= 0) {
        const long long available = fileSize - pixelOffset;
        const bool supplied = available >= 0 && (h > 1 ? fileRowBytes <= available / (h - 1)
                                                       : available >= (fileRowBytes + 1) / 2);
        if (!supplied) {
            consumed = fileSize;
            return fail(kBmpPixelReadError);
        }
    }
    // The picture as held and as painted (rows padded to 4 bytes) must fit
    // the picture budget; the sizes stay 0 when it does not.
    if (!FitsPictureBudget(w, h, 3, 4)) {
        m_errorText = PictureTooLargeMessage(w, h);
        m_bytesRead = consumed > INT_MAX ? INT_MAX : static_cast<int>(consumed);
        return nullptr;
    }

    width = headerWidth;
    height = headerHeight;
    const long long blockBytes = w * h * 3;
    PixelBlock block =
        recycled
            ? recycled->Take(static_cast<std::size_t>(blockBytes))
            : PixelBlock(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(blockBytes)]);
    if (!block)
        return fail(kBmpPixelMemory);
    const bool shortFile = fileSize < 0 || pixelOffset + fileRowBytes * h > fileSize;
    if (shortFile)
        std::memset(block.get(), 0, static_cast<std::size_t>(blockBytes));

    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    const std::uint32_t mask = (1u << (bitsPerPixel == 24 ? 0 : bitsPerPixel)) - 1;
    for (long long fileRow = 0; fileRow < h; ++fileRow) {
        const long long blockRow = dibLayout ? fileRow : h - 1 - fileRow;
        std::uint8_t* row = block.get() + static_cast<std::size_t>(blockRow) * rowBytes;
        if (bitsPerPixel == 24) {
            std::size_t got = source.Read(row, rowBytes);
            if (got < rowBytes) {  // pixels not supplied whole stay unwritten (zero)
                std::size_t whole = got / 3 * 3;
                std::memset(row + whole, 0, rowBytes - whole);
            }
            if (!dibLayout)
                SwapRedBlue(row, static_cast<int>(got / 3), 1);
            consumed += static_cast<long long>(rowBytes);
        } else {
            int current = 0;
            int bitsLeft = 0;
            for (long long x = 0; x < w; ++x) {
                if (bitsLeft <= 0) {
                    current = source.Get();
                    if (current < 0)
                        return fail(kBmpPixelReadError);
                    ++consumed;
                    bitsLeft = 8;
                }
                bitsLeft -= bitsPerPixel;
                const std::uint32_t index =
                    (static_cast<std::uint32_t>(current) >> bitsLeft) & mask;
                if (index >= static_cast<std::uint64_t>(coloursUsed))
                    return fail(kBmpBadIndex);
                const std::uint8_t* entry = palette.data() + static_cast<std::size_t>(index) * 4;
                std::uint8_t* px = row + static_cast<std::size_t>(x) * 3;
                if (dibLayout) {
                    px[0] = entry[0];
                    px[1] = entry[1];
                    px[2] = entry[2];
                } else {
                    px[0] = entry[2];
                    px[1] = entry[1];
                    px[2] = entry[0];
                }
            }
        }
        while ((consumed - pixelOffset) % 4 != 0) {
            if (source.Get() < 0)
                return fail(kBmpPixelReadError);
            ++consumed;
        }
    }
    m_bytesRead = consumed > INT_MAX ? INT_MAX : static_cast<int>(consumed);
    return block;
}
