#include "image/film_declared_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

bool Is(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// Boxes whose children the demuxer reads as boxes, wherever they lie: a
// table or a fragment's run inside any of them is read, and counted here.
bool IsContainer(const std::uint8_t* type) {
    for (const char* name : {"moov", "trak", "mdia", "minf", "stbl", "moof", "traf", "mfra",
                             "mvex", "edts", "dinf", "udta", "tref", "ilst", "sinf", "schi",
                             "wave", "clip", "matt", "rmra", "rmda", "tapt", "ipro", "meta"}) {
        if (Is(type, name))
            return true;
    }
    return false;
}

// Boxes of tables the demuxer makes from their counts.
bool IsTable(const std::uint8_t* type) {
    for (const char* name : {"stsz", "stz2", "stco", "co64", "stts", "ctts", "stsc", "stss", "stps",
                             "stsd", "saio", "saiz", "elst", "sbgp", "tfra", "trun"}) {
        if (Is(type, name))
            return true;
    }
    return false;
}

// One track's tables, as far as the index is concerned.
struct Track {
    bool video = false;
    std::int64_t samples = 0;       // stsz / stz2
    std::int64_t constantSize = 0;  // stsz's size of every sample (0: a table)
    std::int64_t chunks = 0;        // stco / co64
    std::int64_t timeEntries = 0;   // stts entries
    std::int64_t firstDuration = 0;
    // The decoding-time and composition-offset tables as stored (count,
    // value), when they are read (ReadVideoSampleTimes).
    std::vector<std::uint32_t> times;
    std::vector<std::uint32_t> offsets;
    bool hasOffsets = false;
    bool tablesRead = true;  // both tables (when there) read whole
};

class BoxWalker {
public:
    explicit BoxWalker(std::FILE* file) : m_file(file) {}
    // Reads the decoding-time and composition-offset tables of video
    // tracks of up to `maxSamples` samples into `tracks`.
    void CollectVideoTimes(std::int64_t maxSamples, std::vector<Track>* tracks) {
        m_maxSamples = maxSamples;
        m_pairsLeft = 4 * maxSamples;
        m_videoTracks = tracks;
    }

    void Walk(std::int64_t from, std::int64_t to, int depth) {
        std::int64_t at = from;
        while (at + 8 <= to) {
            if (!CountBox())
                return;
            std::uint8_t head[16];
            if (!ReadAt(at, head, 8))
                return;
            std::int64_t size = Be32(head);
            std::int64_t headerSize = 8;
            if (size == 1) {
                if (!ReadAt(at + 8, head + 8, 8))
                    return;
                size = (std::int64_t{Be32(head + 8)} << 32) | Be32(head + 12);
                headerSize = 16;
            } else if (size == 0) {
                size = to - at;  // to the end of what holds it
            }
            // As the demuxer reads them: a box too small to be one ends its
            // level, one that claims more than holds it is cut to it.
            if (size < headerSize || size > std::numeric_limits<std::int64_t>::max() / 2)
                return;
            const std::int64_t end = std::min(at + size, to);
            // The demuxer reads a track or a table wherever it lies, a
            // film's header or not around it.
            if (IsContainer(head + 4) || IsTable(head + 4))
                m_result.isoFile = true;
            Box(head + 4, at + headerSize, end, depth);
            at = end;
        }
    }

    DeclaredIndex Result() {
        EndTrack();
        return m_result;
    }

private:
    static constexpr int kMaxDepth = 16;

    // One more box read (a sample description counts as one): false past
    // more boxes than a film has. The demuxer would read on, so the file is
    // refused rather than counted in part.
    bool CountBox() {
        if (++m_boxes <= kMaxDeclaredBoxes)
            return true;
        m_result.tablesFitTheirBoxes = false;
        return false;
    }

    // An ISO meta box has a version and flags before its children, a
    // QuickTime one has none: the demuxer looks for the handler's box.
    std::int64_t MetaSkip(std::int64_t body, std::int64_t end) {
        std::uint8_t f[8];
        return end - body >= 12 && ReadAt(body, f, 8) && Is(f + 4, "hdlr") ? 0 : 4;
    }

    bool ReadAt(std::int64_t at, std::uint8_t* out, std::size_t n) {
        return fseeko(m_file, at, SEEK_SET) == 0 && std::fread(out, 1, n, m_file) == n;
    }

    // A table of `count` entries of `entryBytes` each must fit its box.
    void CheckTable(std::int64_t count, std::int64_t entryBytes, std::int64_t payload) {
        if (entryBytes > 0 && count > std::max<std::int64_t>(payload, 0) / entryBytes)
            m_result.tablesFitTheirBoxes = false;
    }

    // A box's fixed fields are read from the file whatever its size says:
    // the demuxer reads them so from a box cut to what holds it, and makes
    // its tables from the counts there.
    void Box(const std::uint8_t* type, std::int64_t body, std::int64_t end, int depth) {
        const std::int64_t payload = end - body;
        std::uint8_t f[24] = {};
        if (Is(type, "trak")) {
            EndTrack();
            m_inTrack = true;
        }
        if (IsContainer(type)) {
            // Deeper than the demuxer goes (it reads some ten levels).
            if (depth < kMaxDepth)
                Walk(body + (Is(type, "meta") ? MetaSkip(body, end) : 0), end, depth + 1);
            return;
        }
        if (Is(type, "cmov")) {
            // A compressed film header: the demuxer inflates it and reads
            // tables that cannot be counted here.
            m_result.isoFile = true;
            m_result.compressedHeader = true;
        } else if (Is(type, "hdlr") && ReadAt(body, f, 12)) {
            // MOV has a second handler, of the data, in the media information.
            if (Is(f + 8, "vide"))
                m_track.video = true;
        } else if (Is(type, "stsz") && ReadAt(body, f, 12)) {
            // A second table of a track counts with the larger number.
            m_track.constantSize = Be32(f + 4);
            m_track.samples = std::max<std::int64_t>(m_track.samples, Be32(f + 8));
            if (m_track.constantSize == 0)
                CheckTable(m_track.samples, 4, payload - 12);
        } else if (Is(type, "stz2") && ReadAt(body, f, 12)) {
            m_track.samples = std::max<std::int64_t>(m_track.samples, Be32(f + 8));
            const int bits = f[7];
            CheckTable((m_track.samples * std::max(bits, 4) + 7) / 8, 1, payload - 12);
        } else if ((Is(type, "stco") || Is(type, "co64")) && ReadAt(body, f, 8)) {
            m_track.chunks = std::max<std::int64_t>(m_track.chunks, Be32(f + 4));
            CheckTable(m_track.chunks, Is(type, "co64") ? 8 : 4, payload - 8);
        } else if (Is(type, "stts") && ReadAt(body, f, 8)) {
            m_track.timeEntries = Be32(f + 4);
            CheckTable(m_track.timeEntries, 8, payload - 8);
            if (m_track.timeEntries > 0 && ReadAt(body + 8, f + 8, 8))
                m_track.firstDuration = Be32(f + 12);
            ReadPairs(body + 8, m_track.timeEntries, payload - 8, m_track.times);
        } else if (Is(type, "ctts") && ReadAt(body, f, 8)) {
            CheckTable(Be32(f + 4), 8, payload - 8);
            m_track.hasOffsets = true;
            ReadPairs(body + 8, Be32(f + 4), payload - 8, m_track.offsets);
        } else if (IsCountedTable(type) && ReadAt(body, f, 8)) {
            CheckTable(Be32(f + 4), TableEntryBytes(type), payload - 8);
            if (Is(type, "stsd") && depth < kMaxDepth)
                SampleEntries(body + 8, Be32(f + 4), end, depth + 1);
        } else if (Is(type, "elst") && ReadAt(body, f, 8)) {
            CheckTable(Be32(f + 4), f[0] == 1 ? 20 : 12, payload - 8);
        } else if (Is(type, "sbgp") && ReadAt(body, f, 12) &&
                   (f[0] != 1 || ReadAt(body + 12, f + 12, 4))) {
            const int skip = f[0] == 1 ? 4 : 0;  // a grouping parameter first
            CheckTable(Be32(f + 8 + skip), 8, payload - 12 - skip);
        } else if (Is(type, "saiz") && ReadAt(body, f, 4)) {
            // Version and flags, an aux info type and parameter when flagged,
            // the default size, the sample count.
            const int skip = (Be32(f) & 1) ? 8 : 0;
            const int head = 9 + skip;
            if (ReadAt(body, f, static_cast<std::size_t>(head)) &&
                f[4 + skip] == 0) {  // no default size: one a sample
                CheckTable(Be32(f + 5 + skip), 1, payload - head);
            }
        } else if (Is(type, "tfra") && ReadAt(body, f, 16)) {
            // Time and offset, then the three numbers of 1 to 4 bytes each.
            const int wide = f[0] == 1 ? 16 : 8;
            const std::uint32_t sizes = Be32(f + 8);
            const int numbers =
                static_cast<int>(((sizes >> 4) & 3) + ((sizes >> 2) & 3) + (sizes & 3)) + 3;
            CheckTable(Be32(f + 12), wide + numbers, payload - 16);
        } else if (Is(type, "trun") && ReadAt(body, f, 8)) {
            // A fragment's run: its samples are index entries too, whether
            // or not each has fields of its own.
            const std::uint32_t flags = Be32(f) & 0xFFFFFF;
            const std::int64_t count = Be32(f + 4);
            int perSample = 0;
            for (std::uint32_t bit : {0x100u, 0x200u, 0x400u, 0x800u}) {
                if (flags & bit)
                    perSample += 4;
            }
            const std::int64_t fixed = 8 + ((flags & 0x1) ? 4 : 0) + ((flags & 0x4) ? 4 : 0);
            CheckTable(count, perSample, payload - fixed);
            m_result.indexEntries += count;
        }
    }

    // The sample descriptions from `at`, up to `count` of them within `end`:
    // the demuxer reads the boxes that follow each description's fixed
    // fields as boxes of any kind, tables included. The fields' length
    // depends on the kind of description (data, sound of version 0, 1 or
    // 2, pictures, pictures with a colour table), so the boxes are looked
    // for after each.
    void SampleEntries(std::int64_t at, std::int64_t count, std::int64_t end, int depth) {
        for (std::int64_t i = 0; i < count && at + 16 <= end; ++i) {
            if (!CountBox())
                return;
            std::uint8_t head[4];
            if (!ReadAt(at, head, 4) || Be32(head) < 16)
                return;
            const std::int64_t entryEnd = std::min(at + std::int64_t{Be32(head)}, end);
            // A picture's colour table: its first and last colour, eight
            // bytes each.
            std::int64_t palette = 94;
            std::uint8_t colours[8];
            if (ReadAt(at + 86, colours, 8)) {
                const std::int64_t first = Be32(colours);
                const std::int64_t last = (colours[6] << 8) | colours[7];
                if (first <= last && last <= 255)
                    palette += 8 * (last - first + 1);
            }
            for (const std::int64_t fields : {std::int64_t{16}, std::int64_t{36}, std::int64_t{52},
                                              std::int64_t{72}, std::int64_t{86}, palette}) {
                if (at + fields + 8 <= entryEnd)
                    Walk(at + fields, entryEnd, depth);
            }
            at = entryEnd;
        }
    }

    // Tables of a version and flags, an entry count and the entries, which
    // the demuxer allocates whole from the count.
    static bool IsCountedTable(const std::uint8_t* type) {
        for (const char* name : {"stsc", "stss", "stps", "stsd", "saio"}) {
            if (Is(type, name))
                return true;
        }
        return false;
    }
    static std::int64_t TableEntryBytes(const std::uint8_t* type) {
        if (Is(type, "stsc"))
            return 12;
        if (Is(type, "stsd"))
            return 8;  // a sample description is at least a box header
        return 4;
    }

    // A video track's table of `count` pairs of four-byte numbers at `at`,
    // read whole when tables are collected and it is within the sample
    // budget and its box.
    void ReadPairs(std::int64_t at, std::int64_t count, std::int64_t payload,
                   std::vector<std::uint32_t>& out) {
        if (m_videoTracks == nullptr)
            return;
        out.clear();
        // Only a video track's tables are read, so that another track's (a
        // sound track's, of as many entries as it likes) leave the video's
        // budget whole. The handler that makes a track one of video comes
        // before its tables; a track whose handler comes after them keeps
        // its tables unread.
        if (!m_track.video) {
            m_track.tablesRead = false;
            return;
        }
        // Within the sample budget for each table, and for all tables read
        // together (the film has one video track: a second one is read no
        // further than that).
        if (count > m_maxSamples || count > payload / 8 || count > m_pairsLeft) {
            m_track.tablesRead = false;
            return;
        }
        m_pairsLeft -= count;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 8);
        if (!bytes.empty() && !ReadAt(at, bytes.data(), bytes.size())) {
            m_track.tablesRead = false;
            return;
        }
        out.reserve(static_cast<std::size_t>(count) * 2);
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            out.push_back(Be32(bytes.data() + i));
    }

    void EndTrack() {
        if (!m_inTrack)
            return;
        if (m_videoTracks != nullptr && m_track.video)
            m_videoTracks->push_back(std::move(m_track));
        // Sound of one constant size and one unit duration a sample is
        // indexed by chunks; every other track by samples.
        const bool byChunks = !m_track.video && m_track.constantSize != 0 &&
                              m_track.timeEntries == 1 && m_track.firstDuration == 1;
        m_result.indexEntries += byChunks ? m_track.chunks : m_track.samples;
        if (m_track.video)
            m_result.videoSamples = std::max(m_result.videoSamples, m_track.samples);
        m_track = Track{};
        m_inTrack = false;
    }

    std::FILE* m_file;
    DeclaredIndex m_result;
    Track m_track;
    bool m_inTrack = false;
    int m_boxes = 0;
    std::int64_t m_maxSamples = 0;
    std::int64_t m_pairsLeft = 0;  // table entries still to be read, all tables
    std::vector<Track>* m_videoTracks = nullptr;
};

// Each sample's value from a table of (count, value) runs; false when the
// runs do not give exactly `samples` samples (a count the demuxer reads as
// negative is skipped, as it skips it).
bool ExpandRuns(const std::vector<std::uint32_t>& runs, std::int64_t samples,
                std::vector<std::int32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
        const auto count = static_cast<std::int32_t>(runs[i]);
        if (count <= 0)
            continue;
        if (count > samples - static_cast<std::int64_t>(out.size()))
            return false;
        out.insert(out.end(), static_cast<std::size_t>(count), static_cast<std::int32_t>(runs[i + 1]));
    }
    return static_cast<std::int64_t>(out.size()) == samples;
}

}  // namespace

DeclaredIndex ReadDeclaredIndex(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return DeclaredIndex{};
    DeclaredIndex result;
    if (fseeko(file, 0, SEEK_END) == 0) {
        const std::int64_t size = ftello(file);
        BoxWalker walker(file);
        walker.Walk(0, size, 0);
        result = walker.Result();
    }
    std::fclose(file);
    return result;
}

bool DeclaredIndexFits(const std::string& path, std::int64_t maxVideoSamples) {
    const DeclaredIndex declared = ReadDeclaredIndex(path);
    if (!declared.isoFile)
        return true;
    return declared.tablesFitTheirBoxes && !declared.compressedHeader &&
           declared.videoSamples <= maxVideoSamples &&
           declared.indexEntries <= kMaxIndexEntries;
}

bool ReadVideoSampleTimes(const std::string& path, std::int64_t maxSamples, SampleTimes& times) {
    times = SampleTimes{};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<Track> tracks;
    if (fseeko(file, 0, SEEK_END) == 0) {
        const std::int64_t size = ftello(file);
        BoxWalker walker(file);
        walker.CollectVideoTimes(maxSamples, &tracks);
        walker.Walk(0, size, 0);
        (void)walker.Result();
    }
    std::fclose(file);
    // One video track, whole tables within the budget.
    if (tracks.size() != 1)
        return false;
    const Track& track = tracks.front();
    if (!track.tablesRead || track.samples <= 0 || track.samples > maxSamples)
        return false;
    std::vector<std::int32_t> durations;
    if (!ExpandRuns(track.times, track.samples, durations))
        return false;
    times.dts.resize(durations.size());
    std::int64_t dts = 0;
    for (std::size_t i = 0; i < durations.size(); ++i) {
        if (durations[i] < 0)
            return false;  // the demuxer mends such tables its own way
        times.dts[i] = dts;
        dts += durations[i];
    }
    times.hasOffsets = track.hasOffsets;
    if (track.hasOffsets && !ExpandRuns(track.offsets, track.samples, times.offsets))
        return false;
    return true;
}
