#include "image/film_container_index.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

#include "image/film_declared_index.h"
#include "image/film_packet_scan.h"
#include "image/film_read_bound.h"

namespace {

// The table of the container's index, its presentation stamps still to be
// shifted (TableMatchesPackets). `tailFrom` receives the decoding timestamp
// to read the film's last packets from.
bool ContainerIndexTable(AVFormatContext* format, int stream, const std::string& path,
                         std::size_t maxPackets, std::vector<PacketStamp>& table,
                         std::int64_t& tailFrom) {
    table.clear();
    if (format == nullptr || stream < 0 || static_cast<unsigned>(stream) >= format->nb_streams ||
        std::strncmp(format->iformat->name, "mov", 3) != 0) {
        return false;
    }
    AVStream* st = format->streams[stream];
    const int count = avformat_index_get_entries_count(st);
    if (count <= 0 || static_cast<std::size_t>(count) > maxPackets ||
        (st->nb_frames > 0 && st->nb_frames != count)) {
        return false;
    }
    SampleTimes samples;
    if (!ReadVideoSampleTimes(path, static_cast<std::int64_t>(maxPackets), samples) ||
        samples.dts.size() != static_cast<std::size_t>(count)) {
        return false;
    }
    // The demuxer's index holds the samples as stored, one entry each, when
    // its decoding timestamps are theirs shifted by one amount (an edit
    // list's start): no sample left out, repeated or moved.
    table.reserve(static_cast<std::size_t>(count));
    std::int64_t shift = 0;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(st, i);
        if (entry == nullptr || entry->timestamp == AV_NOPTS_VALUE) {
            table.clear();
            return false;
        }
        const auto at = static_cast<std::size_t>(i);
        // Stamps of the file's own numbers: any that would not fit the
        // stamp's range leave the film to the scan.
        std::int64_t entryShift = 0;
        PacketStamp p;
        p.dts = entry->timestamp;
        if (__builtin_sub_overflow(entry->timestamp, samples.dts[at], &entryShift) ||
            __builtin_add_overflow(entry->timestamp,
                                   std::int64_t{samples.hasOffsets ? samples.offsets[at] : 0},
                                   &p.pts)) {
            table.clear();
            return false;
        }
        if (i == 0)
            shift = entryShift;
        p.hasPts = p.hasDts = true;
        p.key = (entry->flags & AVINDEX_KEYFRAME) != 0;
        p.discard = (entry->flags & AVINDEX_DISCARD_FRAME) != 0;
        if (entryShift != shift || (!table.empty() && p.dts <= table.back().dts)) {
            table.clear();
            return false;
        }
        table.push_back(p);
    }
    const std::size_t tail = table.size() > kCheckedPackets ? table.size() - kCheckedPackets : 0;
    tailFrom = table[tail].dts;
    return true;
}

bool SameStamp(const PacketStamp& a, const PacketStamp& b) {
    return a.hasPts == b.hasPts && a.hasDts == b.hasDts && a.pts == b.pts && a.dts == b.dts &&
           a.key == b.key && a.discard == b.discard;
}

// True when `first` (the demuxer's first packets) and `tail` (its packets
// from a seek to tailFrom to the end) are the table's own, once its
// presentation stamps are placed by the shift the first packet shows (the
// demuxer's own shift of composition offsets, when some are negative): the
// table is then placed so.
bool TableMatchesPackets(std::vector<PacketStamp>& table, const std::vector<PacketStamp>& first,
                         const std::vector<PacketStamp>& tail) {
    if (table.empty() || first.empty() || first.size() > table.size() || tail.empty() ||
        !first[0].hasPts) {
        return false;
    }
    // The demuxer adds a shift of its own to every composition offset (when
    // some are negative): the first packet shows it.
    std::int64_t shift = 0;
    if (__builtin_sub_overflow(first[0].pts, table[0].pts, &shift))
        return false;
    for (const PacketStamp& p : table) {
        std::int64_t placed = 0;
        if (__builtin_add_overflow(p.pts, shift, &placed))
            return false;
    }
    auto same = [shift](const PacketStamp& demuxed, PacketStamp p) {
        p.pts += shift;
        return SameStamp(demuxed, p);
    };
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (!same(first[i], table[i]))
            return false;
    }
    // The packets from the seek on are the table's last ones, to its end.
    const auto from =
        std::lower_bound(table.begin(), table.end(), tail[0].dts,
                         [](const PacketStamp& p, std::int64_t dts) { return p.dts < dts; });
    if (from == table.end() || static_cast<std::size_t>(table.end() - from) != tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (!same(tail[i], from[static_cast<std::ptrdiff_t>(i)]))
            return false;
    }
    for (PacketStamp& p : table)
        p.pts += shift;
    return true;
}

}  // namespace

bool ReadIndexTable(AVFormatContext* format, FilmReadBound& bound, int stream,
                    const std::string& path, std::size_t maxPackets,
                    std::vector<PacketStamp>& table, std::vector<PacketStamp>& first) {
    std::int64_t tailFrom = 0;
    std::vector<PacketStamp> tail;
    if (!ContainerIndexTable(format, stream, path, maxPackets, table, tailFrom)) {
        if (!FirstPacketStamps(path, stream, kCheckedPackets, first))
            first.clear();
        return false;
    }
    if (!EdgePacketStampsOf(format, bound, stream, kCheckedPackets, tailFrom, 2 * kCheckedPackets,
                            table.front().dts, first, tail)) {
        if (!FirstPacketStamps(path, stream, kCheckedPackets, first))
            first.clear();
        table.clear();
        return false;
    }
    if (!TableMatchesPackets(table, first, tail)) {
        table.clear();
        return false;
    }
    return true;
}

bool IndexPacketStamps(const std::string& path, int stream, std::size_t maxPackets,
                       std::vector<PacketStamp>& table) {
    table.clear();
    FilmReadBound bound;
    AVFormatContext* format = nullptr;
    if (!OpenAnyFilmInput(&format, path, &bound))
        return false;
    bound.Rearm();
    bool read = stream >= 0 && static_cast<unsigned>(stream) < format->nb_streams;
    if (read) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (static_cast<int>(i) != stream)
                format->streams[i]->discard = AVDISCARD_ALL;
        }
        std::vector<PacketStamp> first;
        read = ReadIndexTable(format, bound, stream, path, maxPackets, table, first);
    }
    avformat_close_input(&format);
    return read;
}
