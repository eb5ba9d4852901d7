// FFmpeg behind FilmReader: demuxing with the AVI demuxer (or, opened as any
// container, any demuxer of one-file films), decoding of the film's stream,
// conversion to bottom-up BGR with swscale, and a small cache of recently
// decoded pictures for stepping back. The parts for films from phones are
// marked [any container], [timestamp numbering] and [display turn].
#include "image/film_reader.h"

#include "base/picture_budget.h"
#include "image/film_packet_scan.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

FilmReader::~FilmReader() {
    JoinReadAhead();
    av_frame_free(&m_aheadFrame);
    if (m_aheadThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_aheadMutex);
            m_aheadStop = true;
        }
        m_aheadWake.notify_one();
        m_aheadThread.join();
    }
    for (CacheEntry& e : m_cache)
        av_frame_free(&e.raw);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_decoder);
    avformat_close_input(&m_format);
}

bool FilmReader::Open(const std::string& path, FilmContainers containers) {
    av_log_set_level(AV_LOG_QUIET);
    const AVInputFormat* avi = av_find_input_format("avi");
    if (avi == nullptr && containers == FilmContainers::AviOnly)
        return false;
    if (containers == FilmContainers::Any) {
        // [any container] Files only, through demuxers of one-file films.
        if (!OpenAnyFilmInput(&m_format, path))
            return false;
    } else if (avformat_open_input(&m_format, path.c_str(), avi, nullptr) < 0) {
        m_format = nullptr;
        return false;
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0) {
        // Streams are still known from the header; decoding may yet work.
    }
    // [any container] The one video stream is the film's.
    if (containers == FilmContainers::Any) {
        m_path = path;
        if (!ChooseVideoStream()) {
            avformat_close_input(&m_format);
            return false;
        }
    }
    // [display turn] Read once; every conversion applies it.
    if (m_format->nb_streams > static_cast<unsigned>(m_stream))
        m_turn = StreamDisplayTurn(m_format->streams[m_stream]);
    return true;
}

bool FilmReader::ChooseVideoStream() {
    int found = -1;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVStream* st = m_format->streams[i];
        // Cover pictures are video streams of one picture, not the film.
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0)
            continue;
        if (found >= 0)
            return false;  // which one would the user mean?
        found = static_cast<int>(i);
    }
    if (found < 0)
        return false;
    m_stream = found;
    m_anyContainer = true;
    // AVI keeps its numbering by stream position; every other container
    // gives each picture its presentation timestamp.
    m_byPts = std::strcmp(m_format->iformat->name, "avi") != 0;
    return true;
}

int FilmReader::StreamCount() const {
    if (m_format == nullptr)
        return 0;
    return m_anyContainer ? 1 : static_cast<int>(m_format->nb_streams);
}

int FilmReader::DeclaredWidth() const {
    if (StreamCount() == 0)
        return 0;
    const AVCodecParameters* p = m_format->streams[m_stream]->codecpar;
    return TurnSwapsSides(m_turn) ? p->height : p->width;
}

int FilmReader::DeclaredHeight() const {
    if (StreamCount() == 0)
        return 0;
    const AVCodecParameters* p = m_format->streams[m_stream]->codecpar;
    return TurnSwapsSides(m_turn) ? p->width : p->height;
}

// [timestamp numbering] The packet table from a scan of the whole stream,
// then the first picture decoded: numbering starts there.
bool FilmReader::BuildTimeline() {
    std::vector<PacketStamp> packets;
    if (!ScanPacketStamps(m_path, m_stream, packets) || !m_timeline.Build(packets))
        return false;
    m_byPosition = false;
    m_pictureTimestamps.clear();
    m_keyTimestamps.clear();
    m_packetCount = m_timeline.Count();
    m_nextNumber = 0;
    m_fromStart = true;
    m_timelineStarted = false;
    m_seekFloor = INT64_MIN;
    m_cache.reserve(kCacheFrames);
    if (DecodeUntil(0) != Outcome::Found)
        return false;
    m_packetCount = m_timeline.Count();
    const AVRational tb = m_format->streams[m_stream]->time_base;
    m_rate = AnalyseFrameRate(m_timeline.Timestamps(), tb.num, tb.den);
    return true;
}

bool FilmReader::PrepareFirstStream() {
    if (StreamCount() < 1)
        return false;
    AVStream* stream = m_format->streams[m_stream];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return false;
    // [any container] Pictures beyond the picture budget are refused.
    if (m_anyContainer && !FitsPictureBudget(stream->codecpar->width, stream->codecpar->height, 3))
        return false;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr)
        return false;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (decoder == nullptr)
        return false;
    if (m_anyContainer) {
        // [any container] Phone films are long-GOP 1080p and more: FFmpeg's
        // own frame and slice threads, as many as it chooses.
        decoder->thread_count = 0;
        decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        // Nor may a picture grow past the budget later in the film.
        decoder->max_pixels = kPictureBudgetBytes / 3;
    }
    if (avcodec_parameters_to_context(decoder, stream->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        return false;
    }
    m_decoder = decoder;
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (m_packet == nullptr || m_frame == nullptr) {
        avcodec_free_context(&m_decoder);
        return false;
    }
    // Other streams are never decoded: let the demuxer drop their packets.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (static_cast<int>(i) != m_stream)
            m_format->streams[i]->discard = AVDISCARD_ALL;
    }
    if (m_byPts)
        return BuildTimeline();  // [timestamp numbering]

    const int entries = avformat_index_get_entries_count(stream);
    if (entries > 0) {
        m_packetCount = entries;
        m_firstTimestamp = avformat_index_get_entry(stream, 0)->timestamp;
        std::int64_t previousKey = -1;
        bool increasing = true;
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            if (!m_pictureTimestamps.empty() && entry->timestamp <= m_pictureTimestamps.back())
                increasing = false;
            m_pictureTimestamps.push_back(entry->timestamp);
            if ((entry->flags & AVINDEX_KEYFRAME) == 0)
                continue;
            if (previousKey >= 0) {
                m_maxKeyGap = static_cast<int>(
                    std::max<std::int64_t>(m_maxKeyGap, entry->timestamp - previousKey));
            }
            previousKey = entry->timestamp;
            m_keyTimestamps.push_back(entry->timestamp);
        }
        // Pictures that come out in stream order are numbered by the stream
        // position of their chunk; an empty chunk (a dropped frame) has no
        // index entry and shows the picture before it.
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
        const bool intraOnly =
            descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
        const bool noReordering =
            intraOnly || (stream->codecpar->video_delay == 0 && decoder->has_b_frames == 0);
        const std::int64_t span = m_pictureTimestamps.back() - m_firstTimestamp + 1;
        if (noReordering && increasing && span <= INT_MAX / 2) {
            m_byPosition = true;
            // Dropped frames at the end are counted by the stream header alone.
            std::int64_t positions = span;
            if (stream->nb_frames > positions && stream->nb_frames <= INT_MAX / 2)
                positions = stream->nb_frames;
            m_packetCount = positions;
        } else {
            m_pictureTimestamps.clear();
        }
    }
    m_nextNumber = 0;  // the demuxer stands at the start of the film
    m_fromStart = true;
    // The first picture's timestamp is what later seeks are placed against.
    m_cache.reserve(kCacheFrames);  // entries never move while referenced
    if (DecodeUntil(0) != Outcome::Found && m_byPosition) {
        // The first chunks give no picture (a film cut before its first key
        // frame): its pictures are counted from the first one decoded.
        m_byPosition = false;
        m_pictureTimestamps.clear();
        m_packetCount = entries;
        SeekToKey(-1);
        DecodeUntil(0);
    }
    return true;
}

int FilmReader::PictureShownAt(int position) const {
    if (!m_byPosition)
        return position;
    if (position >= m_packetCount)
        return -1;
    auto it = std::upper_bound(m_pictureTimestamps.begin(), m_pictureTimestamps.end(),
                               m_firstTimestamp + position);
    if (it == m_pictureTimestamps.begin())
        return -1;
    return static_cast<int>(*(it - 1) - m_firstTimestamp);
}

int FilmReader::KeyIndexAtOrBefore(std::int64_t timestamp) const {
    auto it = std::upper_bound(m_keyTimestamps.begin(), m_keyTimestamps.end(), timestamp);
    return static_cast<int>(it - m_keyTimestamps.begin()) - 1;
}

FilmReader::CacheEntry* FilmReader::FindCached(int number) {
    for (CacheEntry& e : m_cache) {
        if (e.number == number)
            return &e;
    }
    return nullptr;
}

FilmReader::CacheEntry* FilmReader::StoreInCache(int number, const AVFrame* decoded) {
    CacheEntry* slot = FindCached(number);
    if (slot == nullptr) {
        if (static_cast<int>(m_cache.size()) < kCacheFrames) {
            m_cache.emplace_back();
            slot = &m_cache.back();
        } else {
            slot = &*std::min_element(
                m_cache.begin(), m_cache.end(),
                [](const CacheEntry& a, const CacheEntry& b) { return a.lastUse < b.lastUse; });
        }
    }
    slot->number = -1;
    slot->lastUse = ++m_useClock;
    // The cache keeps copies, in buffers of its own that are reused: the
    // decoder's few buffers go back to it at once and stay warm.
    AVFrame*& copy = slot->raw;
    if (copy != nullptr && (copy->width != decoded->width || copy->height != decoded->height ||
                            copy->format != decoded->format)) {
        av_frame_free(&copy);
    }
    if (copy == nullptr) {
        copy = av_frame_alloc();
        if (copy == nullptr)
            return nullptr;
        copy->width = decoded->width;
        copy->height = decoded->height;
        copy->format = decoded->format;
        if (av_frame_get_buffer(copy, 0) < 0) {
            av_frame_free(&copy);
            return nullptr;
        }
    }
    if (av_frame_copy(copy, decoded) < 0)
        return nullptr;
    slot->number = number;
    return slot;
}

const FilmPicture* FilmReader::Convert(CacheEntry& entry) {
    entry.lastUse = ++m_useClock;
    if (m_picture.number == entry.number && m_picture.bits)
        return &m_picture;
    return ConvertPicture(entry.raw, entry.number);
}

const FilmPicture* FilmReader::ConvertPicture(const AVFrame* raw, int number) {
    if (raw == nullptr)
        return nullptr;
    // [display turn] The picture is held upright: sides swapped by a quarter turn.
    const bool swap = TurnSwapsSides(m_turn);
    const int w = swap ? raw->height : raw->width;
    const int h = swap ? raw->width : raw->height;
    if (w <= 0 || h <= 0)
        return nullptr;
    if (!m_picture.bits || m_picture.width != w || m_picture.height != h) {
        m_picture.bits = nullptr;
        if (!m_picture.rows.Allocate(w, h))
            return nullptr;
        m_picture.bits = m_picture.rows.Bits();
        m_picture.width = w;
        m_picture.height = h;
        m_picture.stride = m_picture.rows.Stride();
    }
    m_picture.number = -1;
    // In bands only when no read-ahead decodes at the same time.
    if (!ConvertUpright(m_converter, raw, m_turn, m_picture.rows, m_stored, !m_aheadBusy.load()))
        return nullptr;
    m_picture.number = number;
    return &m_picture;
}

bool FilmReader::SeekToKey(int keyIndex) {
    ++m_seekCount;
    std::int64_t target = keyIndex < 0 ? m_firstTimestamp : 0;
    if (m_byPts) {
        // [timestamp numbering] Every picture is placed by its timestamp;
        // those before the key frame may lack references and are dropped.
        if (keyIndex < 0 && m_timeline.KeyCount() > 0)
            keyIndex = 0;
        target =
            keyIndex < 0 ? m_timeline.StartSeekTimestamp() : m_timeline.SeekTimestamp(keyIndex);
        m_seekFloor = keyIndex < 0 ? INT64_MIN : m_timeline.KeyPts(keyIndex);
    } else if (keyIndex >= 0) {
        target = m_keyTimestamps[keyIndex];
    }
    int rc = av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD);
    if (rc < 0 && keyIndex <= 0) {
        rc = av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    }
    avcodec_flush_buffers(m_decoder);
    m_draining = false;
    m_atEnd = false;
    m_fromStart = keyIndex <= 0;
    m_nextNumber = (m_fromStart && !m_byPts) ? 0 : -1;
    return rc >= 0;
}

FilmReader::Outcome FilmReader::ReceiveNext(int target, int& number) {
    for (;;) {
        int rc = avcodec_receive_frame(m_decoder, m_frame);
        if (rc == 0) {
            ++m_decodeCount;
            int current = m_nextNumber;
            if (m_byPts) {
                // [timestamp numbering] Placed by its own timestamp.
                std::int64_t ts = m_frame->pts;
                if (ts == AV_NOPTS_VALUE)
                    ts = m_frame->best_effort_timestamp;
                if (!m_timelineStarted && ts != AV_NOPTS_VALUE) {
                    m_timeline.StartAt(ts);  // the first decodable picture
                    m_packetCount = m_timeline.Count();
                    m_timelineStarted = true;
                }
                current = (ts == AV_NOPTS_VALUE || ts < m_seekFloor) ? -1 : m_timeline.NumberOf(ts);
                if (current < 0) {
                    av_frame_unref(m_frame);  // not one of the film's pictures
                    continue;
                }
                if (m_nextNumber < 0 && current > target) {
                    av_frame_unref(m_frame);
                    return Outcome::Past;
                }
            } else if (m_byPosition) {
                // Placed by the stream position of its packet.
                std::int64_t ts = m_frame->pkt_dts;
                if (ts == AV_NOPTS_VALUE)
                    ts = m_frame->best_effort_timestamp;
                if (ts != AV_NOPTS_VALUE && ts >= m_firstTimestamp &&
                    ts - m_firstTimestamp < INT_MAX)
                    current = static_cast<int>(ts - m_firstTimestamp);
                if (current < 0 || (m_nextNumber < 0 && current > target)) {
                    av_frame_unref(m_frame);
                    return Outcome::Past;
                }
            } else if (current < 0) {
                // First picture after a seek: placed by its timestamp.
                const std::int64_t ts = m_frame->best_effort_timestamp;
                if (ts == AV_NOPTS_VALUE || !m_baseKnown) {
                    av_frame_unref(m_frame);
                    return Outcome::Past;  // cannot place it: start further back
                }
                current = static_cast<int>(ts - m_baseTimestamp);
                if (current > target) {
                    av_frame_unref(m_frame);
                    return Outcome::Past;
                }
            } else if (current == 0 && m_fromStart && !m_baseKnown &&
                       m_frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                m_baseKnown = true;
                m_baseTimestamp = m_frame->best_effort_timestamp;
            }
            m_nextNumber = current + 1;
            number = current;
            return Outcome::Found;
        }
        if (rc == AVERROR_EOF) {
            m_atEnd = true;
            if (m_nextNumber >= 0)
                m_frameCount = m_nextNumber;
            return Outcome::Missing;
        }
        if (rc != AVERROR(EAGAIN))
            return Outcome::Missing;
        if (m_draining)
            return Outcome::Missing;

        // The decoder wants input: the next packet of stream 0.
        for (;;) {
            rc = av_read_frame(m_format, m_packet);
            if (rc < 0) {
                avcodec_send_packet(m_decoder, nullptr);
                m_draining = true;
                break;
            }
            if (m_packet->stream_index != m_stream) {
                av_packet_unref(m_packet);
                continue;
            }
            rc = avcodec_send_packet(m_decoder, m_packet);
            av_packet_unref(m_packet);
            if (rc == 0 || rc == AVERROR(EAGAIN))
                break;
            // A damaged packet: go on with the next one.
        }
    }
}

FilmReader::Outcome FilmReader::DecodeUntil(int number) {
    for (;;) {
        int current = -1;
        const Outcome outcome = ReceiveNext(number, current);
        if (outcome != Outcome::Found)
            return outcome;
        if (current > number - kCacheFrames && current <= number)
            StoreInCache(current, m_frame);
        av_frame_unref(m_frame);
        if (current >= number)
            return current == number ? Outcome::Found : Outcome::Past;
    }
}

void FilmReader::StartReadAhead() {
    if (m_aheadBusy || m_aheadFrame != nullptr || m_atEnd || m_nextNumber < 0)
        return;
    if ((m_frameCount >= 0 && m_nextNumber >= m_frameCount) ||
        (m_packetCount >= 0 && m_nextNumber >= m_packetCount) || FindCached(m_nextNumber)) {
        return;
    }
    if (!m_aheadThread.joinable()) {
        try {
            m_aheadThread = std::thread([this] { ReadAheadLoop(); });
        } catch (const std::system_error&) {
            return;  // no thread to be had: the next step decodes by itself
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_aheadMutex);
        m_aheadRequested = true;
        m_aheadBusy = true;
    }
    m_aheadWake.notify_one();
}

namespace {

// Hand-overs between the two threads happen every few milliseconds while the
// user steps; a short spin before sleeping saves the wake-up latency.
constexpr auto kSpinBeforeSleeping = std::chrono::milliseconds(3);

template <typename Condition>
void SpinBriefly(Condition done) {
    const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleeping;
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

}  // namespace

void FilmReader::ReadAheadLoop() {
    for (;;) {
        SpinBriefly([this] { return m_aheadRequested.load(); });
        {
            std::unique_lock<std::mutex> lock(m_aheadMutex);
            m_aheadWake.wait(lock, [this] { return m_aheadStop || m_aheadRequested; });
            if (m_aheadStop)
                return;
            m_aheadRequested = false;
        }
        int number = -1;
        if (ReceiveNext(INT_MAX, number) == Outcome::Found) {
            m_aheadFrame = av_frame_alloc();
            if (m_aheadFrame != nullptr) {
                av_frame_move_ref(m_aheadFrame, m_frame);
                m_aheadNumber = number;
            }
            av_frame_unref(m_frame);
        }
        {
            std::lock_guard<std::mutex> lock(m_aheadMutex);
            m_aheadBusy = false;
        }
        m_aheadDone.notify_one();
    }
}

void FilmReader::JoinReadAhead() {
    SpinBriefly([this] { return !m_aheadBusy.load(); });
    std::unique_lock<std::mutex> lock(m_aheadMutex);
    m_aheadDone.wait(lock, [this] { return !m_aheadBusy; });
}

void FilmReader::KeepAheadPicture() {
    if (m_aheadFrame == nullptr)
        return;
    StoreInCache(m_aheadNumber, m_aheadFrame);
    av_frame_free(&m_aheadFrame);
    m_aheadNumber = -1;
}

int FilmReader::SeekCount() {
    JoinReadAhead();
    KeepAheadPicture();
    return m_seekCount;
}

int FilmReader::DecodeCount() {
    JoinReadAhead();
    KeepAheadPicture();
    return m_decodeCount;
}

const FilmPicture* FilmReader::Frame(int requested) {
    if (m_decoder == nullptr || requested < 0)
        return nullptr;
    const int number = PictureShownAt(requested);
    if (number < 0)
        return nullptr;
    if (m_picture.bits && m_picture.number == number)
        return &m_picture;  // painted again
    JoinReadAhead();
    if (m_aheadFrame != nullptr && m_aheadNumber == number) {
        // The next step, decoded ahead: decode the one after it while this
        // one is stored and converted.
        AVFrame* decoded = m_aheadFrame;
        m_aheadFrame = nullptr;
        m_aheadNumber = -1;
        StartReadAhead();
        const FilmPicture* picture = ConvertPicture(decoded, number);
        StoreInCache(number, decoded);
        av_frame_free(&decoded);
        return picture;
    }
    KeepAheadPicture();
    if (CacheEntry* cached = FindCached(number)) {
        if (number == m_nextNumber - 1)
            StartReadAhead();  // stepping on: keep ahead
        return Convert(*cached);
    }
    if (m_frameCount >= 0 && number >= m_frameCount)
        return nullptr;
    if (m_packetCount >= 0 && number >= m_packetCount)
        return nullptr;

    // Go on from where the decoder stands when the target is ahead and no
    // nearer key frame lies between; otherwise seek to the key frame before.
    int key = -1;
    bool forward = false;
    if (m_byPts) {
        // [timestamp numbering] Key frames in presentation order.
        key = m_timeline.KeyAtOrBefore(number);
        forward = m_timeline.DecodeForward(number, m_nextNumber, m_atEnd);
    } else {
        key = KeyIndexAtOrBefore(m_firstTimestamp + number);
        forward = !m_atEnd && m_nextNumber >= 0 && number >= m_nextNumber &&
                  (number - m_nextNumber <= m_maxKeyGap || key < 0 ||
                   m_keyTimestamps[key] <= m_firstTimestamp + m_nextNumber);
    }
    int seekKey = key;
    for (;;) {
        if (!forward) {
            if (!SeekToKey(seekKey)) {
                if (seekKey <= 0)
                    return nullptr;
                seekKey = -1;
                continue;
            }
        }
        forward = false;
        const Outcome outcome = DecodeUntil(number);
        if (outcome == Outcome::Found) {
            CacheEntry* entry = FindCached(number);
            if (entry == nullptr)
                return nullptr;
            StartReadAhead();  // decodes the next picture while this one converts
            return Convert(*entry);
        }
        if (outcome == Outcome::Missing)
            return nullptr;
        // Landed past the target (or could not place the first picture).
        if (m_fromStart)
            return nullptr;
        seekKey = seekKey > 0 ? seekKey - 1 : -1;
    }
}
