// The work a JPEG decode takes, read from the file's own markers before it is
// decoded: every scan is one pass over the blocks of the components it holds
// (a progressive or multi-scan file may hold thousands of scans of a large
// picture, each such a pass), so the work is counted as scans x picture area
// in 8 x 8 blocks. Both the still-picture reader and the film module's MJPEG
// frames refuse a decode past kJpegWorkLimit: within it the largest picture
// the budget allows decodes in a few of its usual progressive passes, and a
// decode stays within about a second.
#pragma once

#include <cstddef>
#include <cstdint>

// Block passes a decode may take: some 22 passes over a 3-component 4:2:0
// picture of 48 megapixels (a normal progressive file of the largest picture
// the budget allows, 4:4:4, takes fewer than 18 million), about 1.5 s of
// decoding at worst (some 60 ns a block in a refinement scan).
inline constexpr std::int64_t kJpegWorkLimit = std::int64_t{24} << 20;
// What one scan costs at least, however small its picture: its markers,
// tables and set-up are work too.
inline constexpr std::int64_t kJpegMinScanWork = 256;

// Counts the work of a JPEG stream fed in pieces of any size, as a decoder
// would read it: markers and their segments, the entropy-coded data after
// each start of scan stepped over, up to the end of the image.
class JpegWorkCounter {
public:
    void Feed(const std::uint8_t* data, std::size_t size);
    // The end of the image was reached (or the stream is no JPEG stream:
    // then nothing more is counted).
    bool Done() const { return m_state == State::Done; }
    // Block passes of the scans read so far, and their number.
    std::int64_t Work() const { return m_work; }
    int Scans() const { return m_scans; }
    bool OverLimit() const { return m_work > kJpegWorkLimit; }
    // The picture size of the last frame header (0 before one).
    std::int64_t Width() const { return m_width; }
    std::int64_t Height() const { return m_height; }

private:
    enum class State {
        Start,       // the first two bytes: start of image
        Marker,      // looking for a marker's 0xFF
        MarkerCode,  // after an 0xFF
        Length,      // the two bytes of a segment's length
        Segment,     // a segment's body
        Entropy,     // entropy-coded data after a start of scan
        EntropyFF,   // an 0xFF in it
        Done,
    };
    void OnMarkerCode(std::uint8_t code);
    void EndSegment();
    void ReadFrameHeader();
    void ReadScanHeader();

    State m_state = State::Start;
    int m_startBytes = 0;
    std::uint8_t m_marker = 0;
    int m_lengthBytes = 0;
    std::uint32_t m_remaining = 0;
    std::uint8_t m_header[1024] = {};  // the start of a frame or scan header
    std::uint32_t m_headerSize = 0;

    struct Component {
        int id = -1;
        std::int64_t blocks = 0;
    };
    Component m_components[4];
    int m_componentCount = 0;
    std::int64_t m_frameBlocks = 0;  // of every component
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    std::int64_t m_work = 0;
    int m_scans = 0;
};

// The work of the JPEG stream in `data` (a film's MJPEG frame), up to its
// end of image.
std::int64_t JpegWork(const std::uint8_t* data, std::size_t size);
// The work of one scan of `blocks` blocks, as counted against the limit.
inline std::int64_t ScanWork(std::int64_t blocks) {
    return blocks > kJpegMinScanWork ? blocks : kJpegMinScanWork;
}
