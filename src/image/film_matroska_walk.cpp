#include "image/film_matroska_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

constexpr std::uint32_t kEbml = 0x1A45DFA3;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kClusterTime = 0xE7;
constexpr std::uint32_t kSimpleBlock = 0xA3;
constexpr std::uint32_t kBlockGroup = 0xA0;
constexpr std::uint32_t kBlock = 0xA1;
constexpr std::uint32_t kReferenceBlock = 0xFB;
constexpr std::uint32_t kEncryptedBlock = 0xAF;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kTrackEntry = 0xAE;
constexpr std::uint32_t kTrackNumber = 0xD7;
constexpr std::uint32_t kTrackType = 0x83;
constexpr std::uint64_t kVideoTrack = 1;
constexpr std::uint32_t kSeekHead = 0x114D9B74;
constexpr std::uint32_t kSeek = 0x4DBB;
constexpr std::uint32_t kSeekId = 0x53AB;
constexpr std::uint32_t kSeekPosition = 0x53AC;
constexpr std::uint32_t kCues = 0x1C53BB6B;
constexpr std::uint32_t kCuePoint = 0xBB;
constexpr std::uint32_t kCueTrackPositions = 0xB7;
constexpr std::uint32_t kCueClusterPosition = 0xF1;
// The most bytes of cues read to split the walk (an hour's are some 100 KB).
constexpr std::int64_t kMostCueBytes = std::int64_t{4} << 20;

// Elements of the segment itself: one of them ends a cluster of unknown size.
bool IsSegmentChild(std::uint32_t id) {
    for (std::uint32_t top :
         {kCluster, 0x1C53BB6Bu /* cues */, 0x1254C367u /* tags */, 0x1043A770u /* chapters */,
          0x1941A469u /* attachments */, 0x114D9B74u /* seek head */, 0x1549A966u /* info */,
          0x1654AE6Bu /* tracks */}) {
        if (id == top)
            return true;
    }
    return false;
}

constexpr std::int64_t kUnknownSize = -1;

struct Element {
    std::uint32_t id = 0;
    std::int64_t size = 0;  // kUnknownSize when the size is not given
    int headerBytes = 0;
};

// The unsigned number of the `n` bytes at `p`, the first the highest.
std::uint64_t BigEndian(const std::uint8_t* p, std::size_t n) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i)
        value = (value << 8) | p[i];
    return value;
}

// A variable-length number's length in bytes, 1 to 8, from the marker bit
// of its first byte; 0 for a first byte of none.
int VintLength(std::uint8_t first) {
    int bytes = 1;
    while (bytes <= 8 && (first & (0x80 >> (bytes - 1))) == 0)
        ++bytes;
    return bytes <= 8 ? bytes : 0;
}

// The value bits of a variable-length number of `bytes` bytes (its marker
// and the zeros before it left out).
constexpr std::uint64_t VintMask(int bytes) {
    return (std::uint64_t{1} << (7 * bytes)) - 1;
}

// An element's identifier (its length marker kept) and size at `p`, `n`
// bytes there; false when they are not well formed or not all there.
bool ParseElement(const std::uint8_t* p, std::size_t n, Element& e) {
    if (n < 1)
        return false;
    const int idBytes = VintLength(p[0]);
    if (idBytes == 0 || idBytes > 4 || n < static_cast<std::size_t>(idBytes) + 1)
        return false;
    e.id = static_cast<std::uint32_t>(BigEndian(p, static_cast<std::size_t>(idBytes)));
    const int sizeBytes = VintLength(p[idBytes]);
    if (sizeBytes == 0 || n < static_cast<std::size_t>(idBytes + sizeBytes))
        return false;
    const std::uint64_t value =
        BigEndian(p + idBytes, static_cast<std::size_t>(sizeBytes)) & VintMask(sizeBytes);
    // A size of all ones is unknown; sizes beyond 2^56 are no sizes.
    if (value == VintMask(sizeBytes))
        e.size = kUnknownSize;
    else if (value >= (std::uint64_t{1} << 56))
        return false;
    else
        e.size = static_cast<std::int64_t>(value);
    e.headerBytes = idBytes + sizeBytes;
    return true;
}

// Whether the element at `at` with the head `e` is of a known size and lies
// within `end`.
bool Within(std::int64_t at, std::int64_t end, const Element& e) {
    return e.size != kUnknownSize && at + e.headerBytes + e.size <= end;
}

// A block's head: the track number (a variable-length number), the time
// relative to the cluster (two bytes, signed) and the flags.
struct BlockHead {
    std::uint64_t track = 0;
    int time = 0;
    std::uint8_t flags = 0;
    int bytes = 0;
};

bool ParseBlockHead(const std::uint8_t* p, std::size_t n, BlockHead& b) {
    if (n < 1)
        return false;
    const int bytes = VintLength(p[0]);
    if (bytes == 0 || n < static_cast<std::size_t>(bytes) + 3)
        return false;
    b.track = BigEndian(p, static_cast<std::size_t>(bytes)) & VintMask(bytes);
    b.time = static_cast<std::int16_t>(BigEndian(p + bytes, 2));
    b.flags = p[bytes + 2];
    b.bytes = bytes + 3;
    return true;
}

class Walker {
public:
    // `taken` counts the blocks of the track taken by every walker of the
    // film, the parts together kept within `maxPackets`.
    Walker(int fd, std::int64_t fileSize, std::size_t maxPackets, const std::atomic<bool>* stop,
           std::atomic<std::size_t>& taken, std::vector<PacketStamp>& packets)
        : m_fd(fd),
          m_fileSize(fileSize),
          m_maxPackets(maxPackets),
          m_maxElements(4 * static_cast<std::int64_t>(maxPackets) + 65536),
          m_stop(stop),
          m_taken(taken),
          m_packets(packets),
          m_window(kWindowBytes) {}

    // The head of the file up to the segment's first cluster (its tracks
    // read there): `first` receives where that cluster starts, `end` where
    // the segment ends.
    bool Start(std::int64_t& first, std::int64_t& end) {
        Element e;
        std::int64_t at = 0;
        if (!Head(at, m_fileSize, e) || e.id != kEbml || e.size == kUnknownSize)
            return false;
        at += e.headerBytes + e.size;
        if (!Head(at, m_fileSize, e) || e.id != kSegment)
            return false;
        at += e.headerBytes;
        m_segmentData = at;
        end = e.size == kUnknownSize ? m_fileSize : at + e.size;
        if (end > m_fileSize)
            return false;  // cut short: the demuxer reads what is there
        while (at < end) {
            if (!Head(at, end, e))
                return false;
            if (e.id == kCluster)
                break;
            if (!Within(at, end, e))
                return false;
            if (e.id == kTracks &&
                (m_haveTrack || !Tracks(at + e.headerBytes, at + e.headerBytes + e.size))) {
                return false;
            }
            if (e.id == kSeekHead)
                SeekHead(at + e.headerBytes, at + e.headerBytes + e.size);
            at += e.headerBytes + e.size;
        }
        first = at;
        return m_haveTrack;  // the tracks come before the first cluster
    }

    // Where clusters start by the cues (when the seek head names them), in
    // the order the cues give; none when they cannot be read plainly. Only
    // a guide: each part of the walk checks its own bounds.
    std::vector<std::int64_t> CueClusters(std::int64_t end) {
        std::vector<std::int64_t> clusters;
        Element e;
        const std::int64_t at = m_cues < 0 ? -1 : m_segmentData + m_cues;
        if (at < 0 || !Head(at, end, e) || e.id != kCues || !Within(at, end, e) ||
            e.size > kMostCueBytes) {
            return clusters;
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(e.size));
        if (pread(m_fd, bytes.data(), bytes.size(), at + e.headerBytes) != e.size)
            return clusters;
        // Cue points, their track positions, their cluster positions.
        auto each = [&](std::size_t from, std::size_t to, auto&& take) {
            Element c;
            while (from < to) {
                if (!ParseElement(bytes.data() + from, to - from, c) ||
                    !Within(0, static_cast<std::int64_t>(to - from), c)) {
                    return false;
                }
                const std::size_t body = from + static_cast<std::size_t>(c.headerBytes);
                take(c, body, body + static_cast<std::size_t>(c.size));
                from = body + static_cast<std::size_t>(c.size);
            }
            return true;
        };
        each(0, bytes.size(), [&](const Element& point, std::size_t b, std::size_t t) {
            if (point.id != kCuePoint)
                return;
            each(b, t, [&](const Element& track, std::size_t b2, std::size_t t2) {
                if (track.id != kCueTrackPositions)
                    return;
                each(b2, t2, [&](const Element& pos, std::size_t b3, std::size_t) {
                    if (pos.id != kCueClusterPosition || pos.size < 1 || pos.size > 7)
                        return;
                    const std::uint64_t position =
                        BigEndian(bytes.data() + b3, static_cast<std::size_t>(pos.size));
                    clusters.push_back(m_segmentData + static_cast<std::int64_t>(position));
                });
            });
        });
        return clusters;
    }

    // The video track found by another walker's Start.
    void TakeTrack(const Walker& other) {
        m_track = other.m_track;
        m_haveTrack = other.m_haveTrack;
    }

    // The segment's elements from `from` up to `to` exactly (the next
    // part's first cluster, or the segment's end). A part after the first
    // starts where the cues name a cluster (`fromCue`), a part before the
    // last ends there (`toCue`): when that place is no cluster's start, or
    // an element runs on past it, OffCue() tells that the cues are to blame,
    // not the file.
    bool Range(std::int64_t from, std::int64_t to, bool fromCue, bool toCue) {
        m_cueEnd = toCue ? to : -1;
        Element e;
        std::int64_t at = from;
        if (fromCue && (!Head(at, to, e) || e.id != kCluster)) {
            m_offCue = true;
            return false;
        }
        while (at < to) {
            if (m_stop != nullptr && m_stop->load())
                return false;
            if (!Head(at, to, e))
                return to - at < static_cast<std::int64_t>(kHeadBytes) ? RunsPast(to) : false;
            if (e.id == kCluster) {
                if (!Cluster(at + e.headerBytes, e.size, to, at))
                    return false;
                continue;
            }
            if (e.size == kUnknownSize || e.id == kTracks)
                return false;
            if (!Within(at, to, e))
                return RunsPast(to);
            at += e.headerBytes + e.size;
        }
        return at == to;
    }

    bool OffCue() const { return m_offCue; }

private:
    // The seek head: where the cues are, from the segment's data.
    void SeekHead(std::int64_t at, std::int64_t end) {
        Element e;
        while (at < end && Child(at, end, e)) {
            if (e.id == kSeek) {
                std::int64_t in = at + e.headerBytes;
                const std::int64_t seekEnd = in + e.size;
                std::uint64_t id = 0;
                std::uint64_t position = 0;
                bool havePosition = false;
                Element f;
                while (in < seekEnd && Child(in, seekEnd, f)) {
                    if (f.id == kSeekId)
                        Number(in + f.headerBytes, f.size, id);
                    else if (f.id == kSeekPosition)
                        havePosition = Number(in + f.headerBytes, f.size, position);
                    in += f.headerBytes + f.size;
                }
                if (id == kCues && havePosition && position < (std::uint64_t{1} << 56))
                    m_cues = static_cast<std::int64_t>(position);
            }
            at += e.headerBytes + e.size;
        }
    }

    // An unsigned number of `size` bytes at `at`.
    bool Number(std::int64_t at, std::int64_t size, std::uint64_t& value) {
        std::uint8_t bytes[8];
        if (size < 1 || size > 8 ||
            ReadAt(at, bytes, static_cast<std::size_t>(size)) != static_cast<std::size_t>(size)) {
            return false;
        }
        value = BigEndian(bytes, static_cast<std::size_t>(size));
        return true;
    }

    // The tracks: the film's one video track (its number) is walked.
    bool Tracks(std::int64_t at, std::int64_t end) {
        int videoTracks = 0;
        Element e;
        while (at < end) {
            if (!Child(at, end, e))
                return false;
            if (e.id == kTrackEntry) {
                std::uint64_t number = 0;
                std::uint64_t type = 0;
                std::int64_t in = at + e.headerBytes;
                const std::int64_t entryEnd = in + e.size;
                Element f;
                while (in < entryEnd) {
                    if (!Child(in, entryEnd, f))
                        return false;
                    if ((f.id == kTrackNumber && !Number(in + f.headerBytes, f.size, number)) ||
                        (f.id == kTrackType && !Number(in + f.headerBytes, f.size, type))) {
                        return false;
                    }
                    in += f.headerBytes + f.size;
                }
                if (type == kVideoTrack) {
                    ++videoTracks;
                    m_track = number;
                }
            }
            at += e.headerBytes + e.size;
        }
        m_haveTrack = videoTracks == 1 && m_track != 0;
        return m_haveTrack;
    }

    // Bytes read at each element: its head and a block's head.
    static constexpr std::size_t kHeadBytes = 32;
    // The file is read a window at a time: a run of small elements costs a
    // read for each window of them, not one for each.
    static constexpr std::size_t kWindowBytes = 64 * 1024;

    // Up to `n` bytes at `at` (fewer at the end of the file): how many.
    std::size_t ReadAt(std::int64_t at, std::uint8_t* out, std::size_t n) {
        const std::int64_t windowEnd = m_windowAt + static_cast<std::int64_t>(m_windowBytes);
        // A window shorter than its buffer ends at the end of the file.
        if (at < m_windowAt || at >= windowEnd ||
            (at + static_cast<std::int64_t>(n) > windowEnd && m_windowBytes == m_window.size())) {
            const ssize_t got = pread(m_fd, m_window.data(), m_window.size(), static_cast<off_t>(at));
            m_windowAt = at;
            m_windowBytes = got > 0 ? static_cast<std::size_t>(got) : 0;
        }
        if (at < m_windowAt || at >= m_windowAt + static_cast<std::int64_t>(m_windowBytes))
            return 0;
        const auto from = static_cast<std::size_t>(at - m_windowAt);
        const std::size_t have = std::min(n, m_windowBytes - from);
        std::memcpy(out, m_window.data() + from, have);
        return have;
    }

    // The element at `at`, which must lie before `end`, its first bytes in
    // m_head (m_headBytes of them).
    bool Head(std::int64_t at, std::int64_t end, Element& e) {
        // A film's elements are its blocks and a few more for each: a file
        // of far more small elements is not walked (nor is one being closed).
        if (at < 0 || at >= end || ++m_elements > m_maxElements)
            return false;
        if ((m_elements & 4095) == 0 && m_stop != nullptr && m_stop->load())
            return false;
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(kHeadBytes, end - at));
        m_headBytes = ReadAt(at, m_head, want);
        if (m_headBytes == 0)
            return false;
        return ParseElement(m_head, m_headBytes, e);
    }

    // False, for an element that runs on past `end`: when `end` is where
    // the cues said the next part begins, the cues are to blame.
    bool RunsPast(std::int64_t end) {
        if (end == m_cueEnd)
            m_offCue = true;
        return false;
    }

    // The element at `at`, of a known size, which must lie within `end`.
    bool Child(std::int64_t at, std::int64_t end, Element& e) {
        return Head(at, end, e) && Within(at, end, e);
    }

    // The cluster whose body starts at `body`, of `size` bytes (or unknown,
    // up to the next element of the segment), within `end`; `next`
    // receives where the element after it starts.
    bool Cluster(std::int64_t body, std::int64_t size, std::int64_t end, std::int64_t& next) {
        const bool known = size != kUnknownSize;
        const std::int64_t clusterEnd = known ? body + size : end;
        if (clusterEnd > end)
            return RunsPast(end);
        bool haveTime = false;
        std::int64_t clusterTime = 0;
        std::int64_t at = body;
        Element e;
        // A cluster of a known size must hold its elements; one of unknown
        // size ends where the part does.
        while (at < clusterEnd) {
            if (!Head(at, clusterEnd, e)) {
                return !known && clusterEnd - at < static_cast<std::int64_t>(kHeadBytes)
                           ? RunsPast(clusterEnd)
                           : false;
            }
            if (!known && IsSegmentChild(e.id))
                break;  // the next element of the segment: the cluster ends here
            if (e.size == kUnknownSize)
                return false;
            if (!Within(at, clusterEnd, e))
                return known ? false : RunsPast(clusterEnd);
            const std::int64_t elementBody = at + e.headerBytes;
            if (e.id == kClusterTime) {
                std::uint64_t value = 0;
                if (haveTime || !Number(elementBody, e.size, value) ||
                    value > (std::uint64_t{1} << 62)) {
                    return false;
                }
                clusterTime = static_cast<std::int64_t>(value);
                haveTime = true;
            } else if (e.id == kSimpleBlock) {
                if (!Block(e, haveTime, clusterTime))
                    return false;
            } else if (e.id == kBlockGroup) {
                if (!Group(elementBody, elementBody + e.size, haveTime, clusterTime))
                    return false;
            } else if (e.id == kEncryptedBlock) {
                return false;
            }
            at = elementBody + e.size;
        }
        next = at;
        return true;
    }

    // A group: its block, a key frame unless it refers to another.
    bool Group(std::int64_t at, std::int64_t end, bool haveTime, std::int64_t clusterTime) {
        Element e;
        bool haveBlock = false;
        bool refers = false;
        BlockHead head;
        std::int64_t blockSize = 0;
        while (at < end) {
            if (!Child(at, end, e))
                return false;
            if (e.id == kBlock) {
                if (haveBlock ||
                    !ParseBlockHead(m_head + e.headerBytes,
                                    m_headBytes - static_cast<std::size_t>(e.headerBytes), head)) {
                    return false;
                }
                haveBlock = true;
                blockSize = e.size;
            } else if (e.id == kReferenceBlock) {
                refers = true;
            }
            at += e.headerBytes + e.size;
        }
        if (!haveBlock)
            return false;
        return Take(head, blockSize, haveTime, clusterTime, !refers);
    }

    // A simple block, the head of which is in m_head.
    bool Block(const Element& e, bool haveTime, std::int64_t clusterTime) {
        BlockHead head;
        if (!ParseBlockHead(m_head + e.headerBytes,
                            m_headBytes - static_cast<std::size_t>(e.headerBytes), head)) {
            return false;
        }
        return Take(head, e.size, haveTime, clusterTime, (head.flags & 0x80) != 0);
    }

    bool Take(const BlockHead& head, std::int64_t size, bool haveTime, std::int64_t clusterTime,
              bool key) {
        if (head.track != m_track)
            return true;  // another track's
        // Laced frames share a block and its time; a block before its
        // cluster's time, or before the film's start, has no time of its own.
        if (size <= head.bytes || (head.flags & 0x06) != 0 || !haveTime ||
            clusterTime + head.time < 0 || m_taken.fetch_add(1) >= m_maxPackets) {
            return false;
        }
        PacketStamp p;
        p.pts = clusterTime + head.time;
        p.hasPts = true;
        p.key = key;
        m_packets.push_back(p);
        return true;
    }

    int m_fd;
    std::int64_t m_fileSize;
    std::uint64_t m_track = 0;
    bool m_haveTrack = false;
    std::int64_t m_segmentData = 0;  // where the segment's elements start
    std::int64_t m_cues = -1;        // the cues, from there (-1: not named)
    std::size_t m_maxPackets;
    std::int64_t m_maxElements;
    std::int64_t m_elements = 0;
    std::int64_t m_cueEnd = -1;  // where the part ends at a cue (-1: at the segment's end)
    bool m_offCue = false;       // a cue named no cluster's start
    const std::atomic<bool>* m_stop;
    std::atomic<std::size_t>& m_taken;
    std::vector<PacketStamp>& m_packets;
    std::uint8_t m_head[kHeadBytes] = {};
    std::size_t m_headBytes = 0;
    std::vector<std::uint8_t> m_window;
    std::int64_t m_windowAt = 0;
    std::size_t m_windowBytes = 0;
};

}  // namespace

bool WalkMatroskaBlocks(const std::string& path, std::size_t maxPackets,
                        const std::atomic<bool>* stop, std::vector<PacketStamp>& packets) {
    packets.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool walked = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const auto fileSize = static_cast<std::int64_t>(st.st_size);
        std::atomic<std::size_t> taken{0};
        Walker head(fd, fileSize, maxPackets, stop, taken, packets);
        std::int64_t first = 0;
        std::int64_t end = 0;
        if (head.Start(first, end)) {
            // The parts' bounds: the first cluster, clusters the cues name
            // evenly spread over the film, the segment's end.
            std::vector<std::int64_t> clusters = head.CueClusters(end);
            std::sort(clusters.begin(), clusters.end());
            std::vector<std::int64_t> bounds{first};
            for (std::size_t k = 1; k < kMostWalkParts && !clusters.empty(); ++k) {
                const std::int64_t at = clusters[clusters.size() * k / kMostWalkParts];
                if (at > bounds.back() && at < end)
                    bounds.push_back(at);
            }
            bounds.push_back(end);
            const std::size_t count = bounds.size() - 1;
            std::vector<std::vector<PacketStamp>> found(count);
            std::vector<char> ok(count, 0);
            std::vector<char> offCue(count, 0);
            auto walkPart = [&](std::size_t i) {
                Walker part(fd, fileSize, maxPackets, stop, taken, found[i]);
                part.TakeTrack(head);
                ok[i] = part.Range(bounds[i], bounds[i + 1], i > 0, i + 1 < count) ? 1 : 0;
                offCue[i] = part.OffCue() ? 1 : 0;
            };
            std::vector<std::thread> threads;
            std::size_t here = 0;  // parts left to this thread, from the first
            for (std::size_t i = 1; i < count; ++i) {
                try {
                    threads.emplace_back(walkPart, i);
                } catch (const std::system_error&) {
                    here = i;  // no more threads: the rest here
                    break;
                }
            }
            walkPart(0);
            if (here > 0) {
                for (std::size_t i = here; i < count; ++i)
                    walkPart(i);
            }
            for (std::thread& t : threads)
                t.join();
            const bool partsWalked =
                std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
            std::size_t total = 0;
            for (const auto& f : found)
                total += f.size();
            walked = partsWalked && total <= maxPackets;
            if (walked) {
                packets.reserve(total);
                for (const auto& f : found)
                    packets.insert(packets.end(), f.begin(), f.end());
            } else if (std::any_of(offCue.begin(), offCue.end(), [](char c) { return c != 0; }) &&
                       (stop == nullptr || !stop->load())) {
                // Cues that name no cluster's start: once more, in one part.
                // A film the parts refused for what it holds is refused as
                // it is, not walked again.
                found.clear();
                taken = 0;
                Walker whole(fd, fileSize, maxPackets, stop, taken, packets);
                whole.TakeTrack(head);
                walked = whole.Range(first, end, false, false);
            }
        }
    }
    close(fd);
    if (!walked)
        packets.clear();
    return walked;
}
