#include "image/jpeg_work.h"

#include <algorithm>
#include <cstring>

namespace {

// Frame headers: the start-of-frame markers of every coding process
// (0xC4 is a Huffman table, 0xC8 reserved, 0xCC arithmetic conditioning).
bool IsFrameMarker(std::uint8_t m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Markers that stand alone, without a segment.
bool IsStandalone(std::uint8_t m) {
    return m == 0x01 || (m >= 0xD0 && m <= 0xD8);
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

}  // namespace

void JpegWorkCounter::Feed(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size && m_state != State::Done; ++i) {
        const std::uint8_t b = data[i];
        switch (m_state) {
            case State::Start:
                // Start of image: 0xFF 0xD8.
                if (b != (m_startBytes == 0 ? 0xFF : 0xD8)) {
                    m_state = State::Done;
                } else if (++m_startBytes == 2) {
                    m_state = State::Marker;
                }
                break;
            case State::Marker:
                // Bytes between segments are stepped over, as a decoder does.
                if (b == 0xFF)
                    m_state = State::MarkerCode;
                break;
            case State::MarkerCode:
                OnMarkerCode(b);
                break;
            case State::Length:
                m_remaining = (m_remaining << 8) | b;
                if (++m_lengthBytes == 2) {
                    m_remaining = m_remaining >= 2 ? m_remaining - 2 : 0;
                    m_headerSize = 0;
                    if (m_remaining == 0)
                        EndSegment();
                    else
                        m_state = State::Segment;
                }
                break;
            case State::Segment: {
                // Only frame and scan headers are kept; other segments are
                // stepped over whole.
                const bool keep = IsFrameMarker(m_marker) || m_marker == 0xDA;
                const std::size_t run = std::min<std::size_t>(size - i, m_remaining);
                if (keep) {
                    const std::size_t room = sizeof m_header - m_headerSize;
                    const std::size_t copy = std::min(run, room);
                    std::copy(data + i, data + i + copy, m_header + m_headerSize);
                    m_headerSize += static_cast<std::uint32_t>(copy);
                }
                m_remaining -= static_cast<std::uint32_t>(run);
                i += run - 1;
                if (m_remaining == 0)
                    EndSegment();
                break;
            }
            case State::Entropy: {
                // Most of a file: straight to its next 0xFF.
                const void* ff = std::memchr(data + i, 0xFF, size - i);
                if (ff == nullptr) {
                    i = size - 1;
                } else {
                    i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - data);
                    m_state = State::EntropyFF;
                }
                break;
            }
            case State::EntropyFF:
                if (b == 0x00 || (b >= 0xD0 && b <= 0xD7)) {
                    m_state = State::Entropy;  // a stuffed byte or a restart
                } else if (b != 0xFF) {
                    OnMarkerCode(b);  // the marker after the scan
                }
                break;
            case State::Done:
                break;
        }
    }
}

void JpegWorkCounter::OnMarkerCode(std::uint8_t b) {
    if (b == 0xFF) {
        m_state = State::MarkerCode;  // fill byte
    } else if (b == 0xD9) {
        m_state = State::Done;  // end of image
    } else if (b == 0x00 || IsStandalone(b)) {
        m_state = State::Marker;
    } else {
        m_marker = b;
        m_lengthBytes = 0;
        m_remaining = 0;
        m_state = State::Length;
    }
}

void JpegWorkCounter::EndSegment() {
    if (IsFrameMarker(m_marker)) {
        ReadFrameHeader();
        m_state = State::Marker;
    } else if (m_marker == 0xDA) {
        ReadScanHeader();
        m_state = State::Entropy;
    } else {
        m_state = State::Marker;
    }
}

void JpegWorkCounter::ReadFrameHeader() {
    // Precision, height, width, component count, then per component its
    // id, sampling factors and table.
    if (m_headerSize < 6)
        return;
    const std::int64_t height = (m_header[1] << 8) | m_header[2];
    const std::int64_t width = (m_header[3] << 8) | m_header[4];
    m_width = width;
    m_height = height;
    const int count = std::min<int>(m_header[5], 4);
    int hMax = 1;
    int vMax = 1;
    int available = 0;
    for (int c = 0; c < count && 6 + 3 * c + 2 < static_cast<int>(m_headerSize); ++c) {
        const std::uint8_t sampling = m_header[6 + 3 * c + 1];
        hMax = std::max(hMax, sampling >> 4);
        vMax = std::max(vMax, sampling & 0x0F);
        available = c + 1;
    }
    m_componentCount = available;
    m_frameBlocks = 0;
    for (int c = 0; c < available; ++c) {
        const std::uint8_t sampling = m_header[6 + 3 * c + 1];
        const int h = std::max(1, sampling >> 4);
        const int v = std::max(1, sampling & 0x0F);
        const std::int64_t columns = CeilDiv(CeilDiv(width * h, hMax), 8);
        const std::int64_t rows = CeilDiv(CeilDiv(height * v, vMax), 8);
        m_components[c] = Component{m_header[6 + 3 * c], columns * rows};
        m_frameBlocks += columns * rows;
    }
}

void JpegWorkCounter::ReadScanHeader() {
    // Component count, then per component its id and tables.
    ++m_scans;
    std::int64_t blocks = 0;
    const int count = m_headerSize > 0 ? m_header[0] : 0;
    for (int s = 0; s < count && 1 + 2 * s < static_cast<int>(m_headerSize); ++s) {
        const int id = m_header[1 + 2 * s];
        std::int64_t found = -1;
        for (int c = 0; c < m_componentCount; ++c) {
            if (m_components[c].id == id)
                found = m_components[c].blocks;
        }
        // A component the frame does not name: count the whole frame.
        blocks += found >= 0 ? found : m_frameBlocks;
    }
    m_work += ScanWork(blocks);
}

std::int64_t JpegWork(const std::uint8_t* data, std::size_t size) {
    JpegWorkCounter counter;
    counter.Feed(data, size);
    return counter.Work();
}
