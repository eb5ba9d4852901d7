#include "image/film_packet_scan.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "base/regular_file.h"
#include "image/film_container_index.h"
#include "image/film_declared_index.h"
#include "image/film_log.h"
#include "image/film_matroska_walk.h"
#include "image/film_read_bound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

// Demuxers of films that live in one file.
constexpr const char* kFilmDemuxers =
    "mov,mp4,matroska,webm,avi,mpegts,mpeg,flv,ogg,asf,mxf,dv,nut,ivf,obu,h264,hevc,m4v,mjpeg";

}  // namespace

// On failure *format is null and there is nothing to free; on success the caller closes it with
// avformat_close_input.
bool OpenAnyFilmInput(AVFormatContext** format, const std::string& path, FilmReadBound* bound) {
    *format = nullptr;
    if (!IsRegularFile(path))
        return false;  // a folder, a device or a pipe: never waited on
    // Tables that declare more than a film may have are refused before the
    // demuxer makes an index entry for each declared picture.
    if (!DeclaredIndexFits(path, static_cast<std::int64_t>(kMaxFilmPackets)))
        return false;
    if (bound != nullptr) {
        // The file takes the context's interrupt callback when it is opened.
        *format = avformat_alloc_context();
        if (*format == nullptr)
            return false;
        bound->Attach(*format);
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFilmDemuxers, 0);
    // The prefix keeps a name with a colon in it from being taken for another protocol.
    const std::string url = "file:" + path;
    const int rc = avformat_open_input(format, url.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // the opening worked.
    av_dict_free(&options);
    // avformat_open_input has already freed the context here, even one allocated above.
    if (rc < 0) {
        *format = nullptr;
        return false;
    }
    return true;
}

namespace {

// The packets of one stream of a film, in demuxer order, read without
// decoding by a demuxer of its own.
class PacketReader {
public:
    PacketReader() = default;
    // Reads an open demuxer of the caller's, watched by its bound.
    PacketReader(AVFormatContext* format, FilmReadBound* bound, int stream)
        : m_format(format), m_bound(bound), m_borrowed(true), m_stream(stream) {
        m_packet = av_packet_alloc();
    }
    ~PacketReader() {
        av_packet_free(&m_packet);
        if (!m_borrowed)
            avformat_close_input(&m_format);
    }
    PacketReader(const PacketReader&) = delete;
    PacketReader& operator=(const PacketReader&) = delete;

    bool Ready() const { return m_packet != nullptr; }

    // False when the file cannot be read again. `stop`, when given, ends a
    // read under way too.
    bool Open(const std::string& path, int stream, std::atomic<bool>* stop) {
        m_stop = stop;
        m_bound->StopWhen(stop);
        if (!OpenAnyFilmInput(&m_format, path, m_bound))
            return false;
        m_bound->Rearm();
        if (stream < 0 || static_cast<unsigned>(stream) >= m_format->nb_streams)
            return false;
        m_stream = stream;
        // Only the video stream is read: the others' packets are skipped.
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            if (static_cast<int>(i) != stream)
                m_format->streams[i]->discard = AVDISCARD_ALL;
        }
        m_packet = av_packet_alloc();
        return m_packet != nullptr;
    }

    // The next packet of the stream; false at the end of the film (a read
    // error ends it as its end does: what came before it is the film), or
    // once stopped. Reading ends a little past the last packet where only
    // junk follows (film_read_bound.h).
    bool Next(PacketStamp& p) {
        while (m_stop == nullptr || !m_stop->load()) {
            if (av_read_frame(m_format, m_packet) < 0)
                return false;
            m_bound->Packet(m_packet);
            const bool ours = m_packet->stream_index == m_stream;
            if (ours) {
                p.hasPts = m_packet->pts != AV_NOPTS_VALUE;
                p.hasDts = m_packet->dts != AV_NOPTS_VALUE;
                p.pts = p.hasPts ? m_packet->pts : 0;
                p.dts = p.hasDts ? m_packet->dts : 0;
                p.key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
                p.discard = (m_packet->flags & AV_PKT_FLAG_DISCARD) != 0;
            }
            av_packet_unref(m_packet);
            if (ours)
                return true;
        }
        return false;
    }

    // To the packet at or before timestamp `ts`: any packet, or the key
    // frame at or before it.
    bool SeekBack(std::int64_t ts, bool anyPacket) {
        m_bound->Suspend();
        const int rc = av_seek_frame(m_format, m_stream, ts,
                                     AVSEEK_FLAG_BACKWARD | (anyPacket ? AVSEEK_FLAG_ANY : 0));
        m_bound->RearmAfterSeek(m_stream, ts);
        return rc >= 0;
    }

    std::int64_t BytesRead() const {
        return m_format != nullptr && m_format->pb != nullptr ? m_format->pb->bytes_read : 0;
    }

private:
    FilmReadBound m_ownBound;  // declared first: outlives the demuxer's reads
    AVFormatContext* m_format = nullptr;
    FilmReadBound* m_bound = &m_ownBound;
    bool m_borrowed = false;
    AVPacket* m_packet = nullptr;
    int m_stream = -1;
    std::atomic<bool>* m_stop = nullptr;
};

// Reads the packets of `stream` in demuxer order, each handed to `take`
// until it says stop (false); `stop`, when given, ends a read under way
// too. False when the file cannot be read again. `bytesRead` (when given)
// receives the bytes read.
bool ReadPacketStamps(const std::string& path, int stream,
                      const std::function<bool(const PacketStamp&)>& take,
                      std::atomic<bool>* stop = nullptr, std::int64_t* bytesRead = nullptr) {
    PacketReader reader;
    if (!reader.Open(path, stream, stop))
        return false;
    PacketStamp p;
    while (reader.Next(p) && take(p)) {
    }
    if (bytesRead != nullptr)
        *bytesRead = reader.BytesRead();
    return true;
}

}  // namespace

bool ScanPacketStamps(const std::string& path, int stream, std::vector<PacketStamp>& packets,
                      std::size_t maxPackets) {
    packets.clear();
    bool within = true;
    const bool read = ReadPacketStamps(path, stream, [&](const PacketStamp& p) {
        // With a limit of 3, a film of three packets passes; a fourth ends the scan with false and
        // leaves three in the list.
        within = packets.size() < maxPackets;
        if (within)
            packets.push_back(p);
        return within;
    });
    return read && within;
}

bool FirstPacketStamps(const std::string& path, int stream, std::size_t count,
                       std::vector<PacketStamp>& packets) {
    packets.clear();
    // A count of 0 fails without opening the file.
    return count > 0 && ReadPacketStamps(path, stream, [&](const PacketStamp& p) {
               packets.push_back(p);
               return packets.size() < count;
           });
}

namespace {

// The first `count` packets, then those from a seek to `tailFrom` to the end.
bool ReadEdges(PacketReader& reader, std::size_t count, std::int64_t tailFrom,
               std::size_t maxTail, std::vector<PacketStamp>& first,
               std::vector<PacketStamp>& tail, bool anyPacket, std::atomic<bool>* stop) {
    PacketStamp p;
    while (first.size() < count && reader.Next(p))
        first.push_back(p);
    if (!reader.SeekBack(tailFrom, anyPacket))
        return false;
    while (reader.Next(p)) {
        if (tail.size() >= maxTail)
            return false;
        tail.push_back(p);
    }
    return stop == nullptr || !stop->load();
}

}  // namespace

bool EdgePacketStamps(const std::string& path, int stream, std::size_t count,
                      std::int64_t tailFrom, std::size_t maxTail, std::vector<PacketStamp>& first,
                      std::vector<PacketStamp>& tail, bool anyPacket, std::atomic<bool>* stop) {
    first.clear();
    tail.clear();
    PacketReader reader;
    if (count == 0 || !reader.Open(path, stream, stop))
        return false;
    return ReadEdges(reader, count, tailFrom, maxTail, first, tail, anyPacket, stop);
}

bool EdgePacketStampsOf(AVFormatContext* format, FilmReadBound& bound, int stream,
                        std::size_t count, std::int64_t tailFrom, std::size_t maxTail,
                        std::int64_t backTo, std::vector<PacketStamp>& first,
                        std::vector<PacketStamp>& tail) {
    first.clear();
    tail.clear();
    PacketReader reader(format, &bound, stream);
    if (count == 0 || !reader.Ready())
        return false;
    const bool read = ReadEdges(reader, count, tailFrom, maxTail, first, tail, true, nullptr);
    // Back to the film's first packet, whatever was read.
    return reader.SeekBack(backTo, true) && read;
}

// Destroying a std::thread that is still joinable would end the program.
FilmScan::~FilmScan() {
    Stop();
}

bool FilmScan::Adopt(const std::vector<PacketStamp>& packets) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A refused table leaves the scan incomplete.
    if (!m_table.Build(packets))
        return false;
    m_complete = true;
    return true;
}

bool FilmScan::Start(const std::string& path, int stream, std::size_t maxPackets,
                     bool matroska) {
    m_walking = matroska && !m_countOnly;
    try {
        m_thread =
            std::thread([this, path, stream, maxPackets] { ScanLoop(path, stream, maxPackets); });
    } catch (const std::system_error&) {
        return false;
    }
    if (m_walking) {
        try {
            m_walker =
                std::thread([this, path, stream, maxPackets] { WalkLoop(path, stream, maxPackets); });
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_walking = false;  // the scan alone, then
            m_scanned.clear();
        }
    }
    return true;
}

namespace {

bool SameShown(const PacketStamp& a, const PacketStamp& b) {
    return a.hasPts == b.hasPts && a.pts == b.pts && a.key == b.key && a.discard == b.discard;
}

// True when the walk's table holds the demuxer's `first` packets and, from
// the first of `tail` on, the rest of its packets to the end; the walk's
// first packets then take the demuxer's decoding stamps.
bool WalkMatchesPackets(std::vector<PacketStamp>& walk, const std::vector<PacketStamp>& first,
                        const std::vector<PacketStamp>& tail) {
    if (walk.empty() || first.empty() || tail.empty() || first.size() > walk.size() ||
        tail.size() > walk.size()) {
        return false;
    }
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (!SameShown(first[i], walk[i]))
            return false;
    }
    const std::size_t from = walk.size() - tail.size();
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (!SameShown(tail[i], walk[from + i]))
            return false;
    }
    for (std::size_t i = 0; i < first.size(); ++i) {
        walk[i].dts = first[i].dts;
        walk[i].hasDts = first[i].hasDts;
    }
    return true;
}

}  // namespace

void FilmScan::WalkLoop(std::string path, int stream, std::size_t maxPackets) {
    std::vector<PacketStamp> walk;
    std::vector<PacketStamp> first;
    std::vector<PacketStamp> tail;
    // The demuxer seeks to the key frame (a cue) at or before the packet
    // kCheckedPackets from the end, and reads on to the end from there.
    constexpr std::size_t kMostTail = 4096;
    PresentationIndex whole;
    bool ok = WalkMatroskaBlocks(path, maxPackets, &m_walkStop, walk) && !walk.empty();
    if (ok) {
        const std::size_t last = walk.size() > kCheckedPackets ? walk.size() - kCheckedPackets : 0;
        std::int64_t tailFrom = walk[last].pts;
        for (std::size_t i = last; i < walk.size(); ++i)
            tailFrom = std::min(tailFrom, walk[i].pts);
        ok = EdgePacketStamps(path, stream, kCheckedPackets, tailFrom, kMostTail, first, tail, false,
                              &m_walkStop) &&
             WalkMatchesPackets(walk, first, tail) && whole.Build(walk);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (ok && m_walking && !m_complete) {
        // Every packet the scan gave the table must be the walk's, so that
        // no number given so far changes.
        ok = m_scanned.size() <= walk.size();
        for (std::size_t i = 0; ok && i < m_scanned.size(); ++i)
            ok = SameShown(m_scanned[i], walk[i]);
        // Nor may a packet still to come for the scan be shown among the
        // pictures it has numbered (it would have stopped the table there).
        if (m_started)
            whole.StartAt(m_firstPts);
        const int numbered = m_table.Count();
        ok = ok && whole.Count() >= numbered;
        for (int n = 0; ok && n < numbered; ++n)
            ok = whole.Timestamp(n) == m_table.Timestamp(n);
        if (ok) {
            m_table = std::move(whole);
            m_walked = true;
            m_scanStop = true;
            m_complete = true;
            m_cut = false;
            m_grown.notify_all();
        }
    }
    m_walking = false;
    std::vector<PacketStamp>().swap(m_scanned);
}

bool FilmScan::Walked() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_walked;
}

void FilmScan::Stop() {
    m_scanStop = true;
    m_walkStop = true;
    if (m_walker.joinable())
        m_walker.join();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_complete)
        EndTable(true);
}

void FilmScan::EndTable(bool cut) {
    m_complete = true;
    m_walkStop = true;  // a walk still under way is of no more use
    m_cut = cut;
    // What was read is numbered; a cut table numbers no more than is sure.
    if (!cut && !m_countOnly)
        m_table.Finish();
    m_grown.notify_all();
}

void FilmScan::ScanLoop(std::string path, int stream, std::size_t maxPackets) {
    // Packets go to the table a few at a time, so that waiters wake often
    // enough and the lock is taken rarely.
    constexpr std::size_t kBatch = 64;
    std::vector<PacketStamp> batch;
    batch.reserve(kBatch);
    std::size_t count = 0;
    bool cut = false;
    auto flush = [&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_walked) {
            batch.clear();
            return;  // the walk's table was taken
        }
        if (m_walking)
            m_scanned.insert(m_scanned.end(), batch.begin(), batch.end());
        for (const PacketStamp& p : batch) {
            if (m_countOnly) {
                m_pictures += p.discard ? 0 : 1;
                continue;
            }
            if (!m_table.Add(p)) {
                cut = true;
                break;
            }
        }
        batch.clear();
        m_grown.notify_all();
    };
    std::int64_t bytesRead = 0;
    const bool read = ReadPacketStamps(
        path, stream,
        [&](const PacketStamp& p) {
            if (++count > maxPackets) {
                cut = true;
                return false;
            }
            batch.push_back(p);
            if (batch.size() == kBatch)
                flush();
            return !cut;
        },
        &m_scanStop, &bytesRead);
    m_bytesRead = bytesRead;
    if (!cut && !batch.empty())
        flush();
    cut = cut || !read;
    const bool stopped = m_scanStop.load();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_walked)
        return;  // the walk's table is the film's
    if (cut && !stopped)
        FilmLogNote(path +
                    ": no se pudieron leer todos sus paquetes; sus fotogramas acaban aqu\xC3\xAD");
    EndTable(cut || stopped);
}

void FilmScan::SetWaitNotice(std::function<void(bool)> notice) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notice = std::move(notice);
}

bool FilmScan::WaitForPicture(int number) const {
    if (number < 0)
        return false;
    // Picture 5 needs a count of at least 6. Completion ends the wait too, so the count is checked
    // again afterwards.
    Wait([&] { return m_complete || Numbered() > number; });
    std::lock_guard<std::mutex> lock(m_mutex);
    return Numbered() > number;
}

int FilmScan::WaitForFinalCount() const {
    Wait([&] { return m_complete; });
    return FinalCount();
}

void FilmScan::Wait(const std::function<bool()>& ready) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A wait that ends within this time gives no notice at all.
    if (!m_grown.wait_for(lock, std::chrono::milliseconds(kNoticeAfterMs), ready)) {
        // Copied under the lock, so the same function gets both true and false even if
        // SetWaitNotice replaces it meanwhile. It is called unlocked, so it may use this object
        // and does not hold up the scan.
        const std::function<void(bool)> notice = m_notice;
        if (notice) {
            lock.unlock();
            notice(true);
            lock.lock();
        }
        // The condition is tested before sleeping, so growth during the notice is not missed.
        m_grown.wait(lock, ready);
        if (notice) {
            lock.unlock();
            notice(false);
        }
    }
}

int FilmScan::NumberOf(std::int64_t pts) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    int number = PresentationIndex::kUnknown;
    // Asked again after each batch; once the table is complete, an unknown timestamp is final.
    // This wait gives no notice.
    m_grown.wait(lock, [&] {
        number = m_table.NumberOf(pts);
        return number != PresentationIndex::kUnknown || m_complete;
    });
    return number < 0 ? -1 : number;
}

int FilmScan::Numbered() const {
    return m_countOnly ? m_pictures : m_table.Count();
}

int FilmScan::Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Numbered();
}

// Flag and count are read under one lock, so a partial count is never returned as final.
int FilmScan::FinalCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_complete ? Numbered() : -1;
}

bool FilmScan::Complete() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_complete;
}

bool FilmScan::Cut() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cut;
}

void FilmScan::StartAt(std::int64_t firstPts) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started = true;
    m_firstPts = firstPts;
    m_table.StartAt(firstPts);
}

// This and the lookups below answer from the table as it stands and do not wait for it to grow.
std::int64_t FilmScan::Timestamp(int number) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.Timestamp(number);
}

int FilmScan::KeyCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.KeyCount();
}

int FilmScan::KeyAtOrBefore(int number) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.KeyAtOrBefore(number);
}

std::int64_t FilmScan::KeyPts(int key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.KeyPts(key);
}

std::int64_t FilmScan::SeekTimestamp(int key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.SeekTimestamp(key);
}

std::int64_t FilmScan::StartSeekTimestamp() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.StartSeekTimestamp();
}

bool FilmScan::DecodeForward(int target, int next, bool atEnd) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.DecodeForward(target, next, atEnd);
}

FrameRateInfo FilmScan::Rate(int timeBaseNum, int timeBaseDen) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once final, the kept rate is returned whatever time base is passed, so callers should always
    // pass the same one.
    if (m_rateFinal)
        return m_rate;
    // Worked out afresh on each call while the table grows; the first call after completion fixes
    // it.
    m_rate = AnalyseFrameRate(m_table.Timestamps(), timeBaseNum, timeBaseDen);
    m_rateFinal = m_complete;
    return m_rate;
}
