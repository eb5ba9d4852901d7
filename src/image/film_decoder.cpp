// FFmpeg behind FilmDecoder: demuxing with the AVI demuxer (or, opened as any
// container, a demuxer of one-file films), decoding of the film's stream with
// the decoder's own threads, numbering by film_index.h or film_timeline.h.
#include "image/film_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

#include "base/picture_budget.h"
#include "base/sanitizers.h"
#include "image/film_container_index.h"
#include "image/film_log.h"
#include "image/film_packet_scan.h"
#include "image/frame_pool.h"
#include "image/jpeg_work.h"

static_assert(kNoTimestamp == AV_NOPTS_VALUE);

namespace {

// The most pixels a picture may have: its blue-green-red rows must fit the
// picture budget. FFmpeg refuses to allocate larger pictures than this.
constexpr std::int64_t kMaxPixels = kPictureBudgetBytes / 3;

// Under ThreadSanitizer the decoder runs without threads of its own. FFmpeg is
// not instrumented: the hand-overs between its frame threads (C11 atomics)
// are invisible to the sanitizer, which would report every picture. The film
// module's own threads (read-ahead, band conversion) are checked as they are.
constexpr bool kDecoderThreadsAllowed = !KVX_THREAD_SANITIZER;

// The bytes of a decoded picture's buffers.
std::int64_t DecodedBytes(const AVFrame* frame) {
    std::int64_t bytes = 0;
    for (const AVBufferRef* buffer : frame->buf) {
        if (buffer != nullptr)
            bytes += static_cast<std::int64_t>(buffer->size);
    }
    return bytes;
}

}  // namespace

FilmDecoder::~FilmDecoder() {
    av_packet_free(&m_packet);
    avcodec_free_context(&m_decoder);
    if (m_pool != nullptr)
        m_pool->Close();  // gone when the last picture held elsewhere is freed
    avformat_close_input(&m_format);
}

void FilmDecoder::HandTo(std::thread::id user) {
    m_user.store(user);
}

void FilmDecoder::CheckTurn() const {
    // Checked in every build: a decoder used by two threads at once corrupts
    // FFmpeg's state without a sign, so a call out of turn stops the program.
    const std::thread::id user = m_user.load(std::memory_order_relaxed);
    if (user != std::thread::id() && user != std::this_thread::get_id()) {
        std::fputs("film decoder used by a thread whose turn it is not\n", stderr);
        std::abort();
    }
}

bool FilmDecoder::Open(const std::string& path, FilmContainers containers) {
    CheckTurn();
    InstallFilmLog();
    if (containers == FilmContainers::Any) {
        // Files only, through demuxers of one-file films.
        if (!OpenAnyFilmInput(&m_format, path, &m_bound))
            return false;
    } else {
        const AVInputFormat* avi = av_find_input_format("avi");
        if (avi == nullptr)
            return false;
        m_format = avformat_alloc_context();
        if (m_format == nullptr)
            return false;
        m_bound.Attach(m_format);
        if (avformat_open_input(&m_format, path.c_str(), avi, nullptr) < 0) {
            m_format = nullptr;
            return false;
        }
    }
    // From here on the demuxer reads no further than a little past its last
    // packet (or the header, for the probe): not through a run of junk after
    // the film.
    m_bound.Rearm();
    // The probe decodes pictures too: none larger than the budget, and on
    // one thread.
    std::vector<AVDictionary*> options(m_format->nb_streams, nullptr);
    for (AVDictionary*& o : options) {
        av_dict_set_int(&o, "max_pixels", kMaxPixels, 0);
        av_dict_set(&o, "threads", "1", 0);
    }
    const int probed =
        avformat_find_stream_info(m_format, options.empty() ? nullptr : options.data());
    if (probed < 0) {
        // Streams are still known from the header and decoding may yet work;
        // if it does not, this says why.
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(probed, reason, sizeof reason);
        FilmLogNote(path + ": no se pudieron examinar sus pistas (" + reason + ")");
    }
    for (AVDictionary*& o : options)
        av_dict_free(&o);
    if (containers == FilmContainers::Any) {
        m_path = path;
        if (!ChooseVideoStream()) {
            avformat_close_input(&m_format);
            return false;
        }
    }
    // Read once; every conversion applies it.
    if (m_format->nb_streams > static_cast<unsigned>(m_stream))
        m_turn = StreamDisplayTurn(m_format->streams[m_stream]);
    return true;
}

bool FilmDecoder::ChooseVideoStream() {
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

std::int64_t FilmDecoder::BytesRead() const {
    const std::int64_t scanned = m_scan.BytesRead();
    if (m_format == nullptr || m_format->pb == nullptr)
        return scanned;
    return m_format->pb->bytes_read + scanned;
}

int FilmDecoder::StreamCount() const {
    if (m_format == nullptr)
        return 0;
    return m_anyContainer ? 1 : static_cast<int>(m_format->nb_streams);
}

int FilmDecoder::DeclaredWidth() const {
    if (StreamCount() == 0)
        return 0;
    const AVCodecParameters* p = m_format->streams[m_stream]->codecpar;
    return TurnSwapsSides(m_turn) ? p->height : p->width;
}

int FilmDecoder::DeclaredHeight() const {
    if (StreamCount() == 0)
        return 0;
    const AVCodecParameters* p = m_format->streams[m_stream]->codecpar;
    return TurnSwapsSides(m_turn) ? p->width : p->height;
}

bool FilmDecoder::IntraOnly() const {
    if (StreamCount() == 0)
        return false;
    const AVCodecDescriptor* descriptor =
        avcodec_descriptor_get(m_format->streams[m_stream]->codecpar->codec_id);
    return descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
}

int FilmDecoder::PictureShownAt(int position) const {
    if (!m_byPts)
        return m_index.PictureShownAt(position);
    return m_scan.WaitForPicture(position) ? position : -1;
}

std::int64_t FilmDecoder::PictureLimit() const {
    return m_byPts ? m_scan.Count() : m_index.PositionCount();
}

int FilmDecoder::FinalCount() const {
    return m_byPts ? m_scan.FinalCount() : static_cast<int>(m_index.PositionCount());
}

int FilmDecoder::WaitForFinalCount() const {
    return m_byPts ? m_scan.WaitForFinalCount() : static_cast<int>(m_index.PositionCount());
}

FrameRateInfo FilmDecoder::FrameRate() const {
    if (m_counted && m_format != nullptr) {
        // Stamps that cannot be trusted say nothing of the rate: the
        // stream's own is taken.
        const AVStream* stream = m_format->streams[m_stream];
        const AVRational rate =
            stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        FrameRateInfo info;
        if (rate.num > 0 && rate.den > 0)
            info.meanRate = av_q2d(rate);
        return info;
    }
    if (!m_byPts || !m_timelineStarted.load() || m_format == nullptr)
        return FrameRateInfo{};
    const AVRational tb = m_format->streams[m_stream]->time_base;
    return m_scan.Rate(tb.num, tb.den);
}

double FilmDecoder::PictureSeconds(int number) const {
    if (m_format == nullptr || number < 0)
        return -1.0;
    const AVStream* stream = m_format->streams[m_stream];
    if (m_byPts && !m_counted) {
        // Pictures numbered so far only (the table may still be read).
        if (!m_timelineStarted.load() || number >= m_scan.Count())
            return -1.0;
        return static_cast<double>(m_scan.Timestamp(number) - m_scan.Timestamp(0)) *
               av_q2d(stream->time_base);
    }
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return -1.0;
    return number * (static_cast<double>(rate.den) / rate.num);
}

int FilmDecoder::KeyAtOrBefore(int number) const {
    if (m_counted)
        return CountedKeyAtOrBefore(number);
    return m_byPts ? m_scan.KeyAtOrBefore(number) : m_index.KeyAtOrBefore(number);
}

bool FilmDecoder::DecodeForward(int target) const {
    if (m_counted) {
        // On from where decoding stands unless a key frame met before lies
        // between.
        const int next = m_clock.Next();
        if (m_atEnd || next < 0 || target < next)
            return false;
        const int key = CountedKeyAtOrBefore(target);
        std::lock_guard<std::mutex> lock(m_keysMutex);
        return key < 0 || m_countedKeys[static_cast<std::size_t>(key)].number <= next;
    }
    return m_byPts ? m_scan.DecodeForward(target, m_clock.Next(), m_atEnd)
                   : m_index.DecodeForward(target, m_clock.Next(), m_atEnd);
}

std::int64_t FilmDecoder::DeclaredFrameBytes() const {
    const std::int64_t w = DeclaredWidth();
    const std::int64_t h = DeclaredHeight();
    if (w <= 0 || h <= 0)
        return 0;
    // Sides beyond the picture budget (a header may name 2^31 - 1 each, whose
    // product times 3 does not fit 64 bits): more than the budget, which the
    // memory plan refuses.
    if (!FitsPictureBudget(w, h, 3))
        return kPictureBudgetBytes + 1;
    const int format = m_format->streams[m_stream]->codecpar->format;
    if (format >= 0 && w <= INT_MAX / 4 && h <= INT_MAX / 4) {
        const int bytes = av_image_get_buffer_size(static_cast<AVPixelFormat>(format),
                                                   static_cast<int>(w), static_cast<int>(h), 32);
        if (bytes > 0)
            return bytes;
    }
    return w * h * 3;  // unknown format: as much as a picture in the drawing layout
}

int FilmDecoder::DecoderThreads() const {
    if (m_decoder == nullptr)
        return 0;
    return m_decoder->active_thread_type != 0 ? m_decoder->thread_count : 1;
}

bool FilmDecoder::OpenFirstStream(int threads, std::int64_t poolAheadBytes,
                                  std::int64_t poolLimitBytes) {
    CheckTurn();
    if (StreamCount() < 1)
        return false;
    AVStream* stream = m_format->streams[m_stream];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return false;
    // Pictures beyond the picture budget are refused.
    if (m_anyContainer && !FitsPictureBudget(stream->codecpar->width, stream->codecpar->height, 3))
        return false;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr)
        return false;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (decoder == nullptr)
        return false;
    decoder->max_pixels = kMaxPixels;
    decoder->thread_count = kDecoderThreadsAllowed ? threads : 1;
    decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    m_pool = FramePool::Create(poolAheadBytes, poolLimitBytes);
    decoder->opaque = m_pool;
    decoder->get_buffer2 = &FramePool::GetBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
    // The pool takes its lock for every buffer: the decoder's frame threads
    // may call it themselves. Without this FFmpeg hands each of their
    // buffer requests to the caller's thread, and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    decoder->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
    if (avcodec_parameters_to_context(decoder, stream->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        return false;
    }
    m_decoder = decoder;
    m_jpegFrames = codec->id == AV_CODEC_ID_MJPEG;
    m_packet = av_packet_alloc();
    if (m_packet == nullptr) {
        avcodec_free_context(&m_decoder);
        return false;
    }
    // Other streams are never decoded: let the demuxer drop their packets.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (static_cast<int>(i) != m_stream)
            m_format->streams[i]->discard = AVDISCARD_ALL;
    }
    if (m_byPts) {
        if (!BuildTimeline(decoder))
            return false;
        m_clock.AfterSeek(true, true);  // the first picture out is the film's first
        return true;
    }

    std::vector<FilmIndexEntry> entries;
    const int count = avformat_index_get_entries_count(stream);
    entries.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        entries.push_back(FilmIndexEntry{entry->timestamp, (entry->flags & AVINDEX_KEYFRAME) != 0});
    }
    const bool inStreamOrder =
        IntraOnly() || (stream->codecpar->video_delay == 0 && decoder->has_b_frames == 0);
    m_index.Build(entries, inStreamOrder, stream->nb_frames);
    m_clock.AfterSeek(true);  // the demuxer stands at the start of the film
    return true;
}

bool FilmDecoder::BuildTimeline(const AVCodecContext* decoder) {
    m_timelineStarted = false;
    m_seekFloor = kNoTimestamp;
    const AVStream* stream = m_format->streams[m_stream];
    // MP4 and MOV: the table from the container's index, checked against the
    // packets the demuxer gives at both ends of the film.
    std::vector<PacketStamp> table;
    std::vector<PacketStamp> first;
    const bool indexed =
        ReadIndexTable(m_format, m_bound, m_stream, m_path, kMaxFilmPackets, table, first);
    // A decoder that may reorder and stamps in decoding order: whether it
    // does reorder is seen in the first pictures it puts out (a film may
    // declare B-frames and have none).
    const bool mayReorder =
        !IntraOnly() && (stream->codecpar->video_delay != 0 || decoder->has_b_frames != 0);
    bool untrusted = StampsUntrusted(first, false);
    if (!untrusted && mayReorder && StampsUntrusted(first, true)) {
        bool goesBack = false;
        if (!FirstOutputGoesBack(StartOf(first), goesBack))
            return false;
        untrusted = goesBack;
    }
    if (untrusted) {
        // Counted from the start; a seek lands at the first packet from its
        // earliest stamp, and key frames are met again by theirs where they
        // are all there and distinct.
        m_counted = true;
        m_learnKeys =
            std::all_of(first.begin(), first.end(), [](const PacketStamp& p) { return p.hasPts; });
        m_countedStart = StartOf(first);
        std::vector<std::int64_t> stamps;
        for (const PacketStamp& p : first) {
            if (p.hasPts)
                stamps.push_back(p.pts);
        }
        std::sort(stamps.begin(), stamps.end());
        if (std::adjacent_find(stamps.begin(), stamps.end()) != stamps.end())
            m_learnKeys = false;
        // The film log is read by the user: its notes are in the window's
        // language.
        FilmLogNote(m_path +
                    ": sus marcas de tiempo no son fiables; los fotogramas se numeran en el "
                    "orden en que se decodifican");
        m_scan.CountOnly();
        return m_scan.Start(m_path, m_stream);
    }
    if (indexed && m_scan.Adopt(table)) {
        m_fromIndex = true;
        return true;
    }
    // Matroska: the blocks' heads are walked beside the scan.
    const bool matroska = std::strncmp(m_format->iformat->name, "matroska", 8) == 0;
    return m_scan.Start(m_path, m_stream, kMaxFilmPackets, matroska);
}

std::int64_t FilmDecoder::StartOf(const std::vector<PacketStamp>& first) {
    std::int64_t start = 0;
    bool any = false;
    auto earliest = [&](std::int64_t t) {
        start = any ? std::min(start, t) : t;
        any = true;
    };
    for (const PacketStamp& p : first) {
        if (p.hasPts)
            earliest(p.pts);
        if (p.hasDts)
            earliest(p.dts);
    }
    return start;
}

bool FilmDecoder::FirstOutputGoesBack(std::int64_t start, bool& goesBack) {
    // The first packets from the film's start, decoded; then back to the
    // start with a decoder as new.
    constexpr int kPackets = 16;
    goesBack = false;
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr)
        return false;
    std::int64_t latest = kNoTimestamp;
    int sent = 0;
    bool draining = false;
    while (!goesBack) {
        int rc = avcodec_receive_frame(m_decoder, frame);
        if (rc == 0) {
            const std::int64_t ts = frame->pts;
            av_frame_unref(frame);
            if (ts != AV_NOPTS_VALUE) {
                goesBack = latest != kNoTimestamp && ts <= latest;
                latest = std::max(latest, ts);
            }
            continue;
        }
        if (rc != AVERROR(EAGAIN) || draining)
            break;
        if (sent >= kPackets || av_read_frame(m_format, m_packet) < 0) {
            avcodec_send_packet(m_decoder, nullptr);
            draining = true;
            continue;
        }
        m_bound.Packet(m_packet);
        if (m_packet->stream_index == m_stream) {
            avcodec_send_packet(m_decoder, m_packet);
            ++sent;
        }
        av_packet_unref(m_packet);
    }
    av_frame_free(&frame);
    m_bound.Suspend();
    int rc = av_seek_frame(m_format, m_stream, start, AVSEEK_FLAG_BACKWARD);
    if (rc < 0)
        rc = av_seek_frame(m_format, m_stream, start, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    m_bound.Rearm();
    avcodec_flush_buffers(m_decoder);
    return rc >= 0;
}

int FilmDecoder::CountedKeyAtOrBefore(int number) const {
    std::lock_guard<std::mutex> lock(m_keysMutex);
    const auto after = std::upper_bound(m_countedKeys.begin(), m_countedKeys.end(), number,
                                        [](int n, const CountedKey& k) { return n < k.number; });
    return static_cast<int>(after - m_countedKeys.begin()) - 1;
}

bool FilmDecoder::PlaceCounted(const AVFrame* out, int target, int& number) {
    const std::int64_t ts = out->pts != AV_NOPTS_VALUE ? out->pts : out->best_effort_timestamp;
    std::lock_guard<std::mutex> lock(m_keysMutex);
    int current = m_clock.Next();
    if (current < 0) {
        // The first picture after a seek to a key frame met before: it must
        // be that key frame's picture, else where decoding stands is unknown.
        if (m_soughtKey < 0 || m_soughtKey >= static_cast<int>(m_countedKeys.size()) ||
            out->key_frame == 0 || ts == AV_NOPTS_VALUE ||
            ts != m_countedKeys[static_cast<std::size_t>(m_soughtKey)].pts) {
            return false;
        }
        current = m_countedKeys[static_cast<std::size_t>(m_soughtKey)].number;
    }
    if (m_clock.PlaceByTimestamp(current, target, number) != PictureClock::Placement::Placed)
        return false;
    if (m_learnKeys && out->key_frame != 0 && ts != AV_NOPTS_VALUE &&
        (m_countedKeys.empty() || m_countedKeys.back().number < number)) {
        // A stamp met twice cannot tell key frames apart: none is sought.
        const bool seen = std::any_of(m_countedKeys.begin(), m_countedKeys.end(),
                                      [&](const CountedKey& k) { return k.pts == ts; });
        if (seen) {
            m_learnKeys = false;
            m_countedKeys.clear();
        } else {
            m_countedKeys.push_back(CountedKey{ts, number});
        }
    }
    return true;
}

bool FilmDecoder::SeekToKey(int key) {
    CheckTurn();
    ++m_seekCount;
    std::int64_t target = 0;
    bool toStart = key <= 0;
    if (m_counted) {
        std::lock_guard<std::mutex> lock(m_keysMutex);
        if (key >= static_cast<int>(m_countedKeys.size()))
            key = static_cast<int>(m_countedKeys.size()) - 1;
        m_soughtKey = key;
        toStart = key < 0;
        target = toStart ? m_countedStart : m_countedKeys[static_cast<std::size_t>(key)].pts;
    } else if (m_byPts) {
        // Every picture is placed by its timestamp; those before the key
        // frame may lack references and are dropped. The key frame is sought
        // by its presentation timestamp: its decoding timestamp lands a whole
        // group early in MP4 films an edit list shifts.
        if (key < 0 && m_scan.KeyCount() > 0)
            key = 0;
        target = key < 0 ? m_scan.StartSeekTimestamp() : m_scan.SeekTimestamp(key);
        m_seekFloor = key < 0 ? kNoTimestamp : m_scan.KeyPts(key);
    } else {
        target = m_index.SeekTimestamp(key);
    }
    // A picture refused for its work is met again only if decoding passes
    // it again; a picture beyond the plan stops the film for good.
    if (StopReason() == Stop::TooMuchWork)
        m_stopped.store(static_cast<int>(Stop::None));
    m_bound.Suspend();
    int rc = av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD);
    if (rc < 0 && key <= 0)
        rc = av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    m_bound.RearmAfterSeek(m_stream, target);
    avcodec_flush_buffers(m_decoder);
    m_draining = false;
    m_atEnd = false;
    m_clock.AfterSeek(toStart, !m_byPts || m_counted);
    return rc >= 0;
}

FilmDecoder::Outcome FilmDecoder::ReceiveNext(int target, AVFrame* out, int& number) {
    CheckTurn();
    for (;;) {
        if (m_stopped.load())
            return Outcome::Missing;
        int rc = avcodec_receive_frame(m_decoder, out);
        if (rc == 0) {
            ++m_decodeCount;
            // Every picture as decoded, not only the size the film declares.
            if (m_fits && !m_fits(out->width, out->height, DecodedBytes(out))) {
                m_stoppedWidth.store(out->width);
                m_stoppedHeight.store(out->height);
                m_stopped.store(static_cast<int>(Stop::PictureTooLarge));
                av_frame_unref(out);
                return Outcome::Missing;
            }
            if (m_counted) {
                if (!PlaceCounted(out, target, number)) {
                    av_frame_unref(out);
                    return Outcome::Past;
                }
                return Outcome::Found;
            }
            if (m_byPts) {
                // Placed by its own timestamp.
                const std::int64_t ts =
                    out->pts != AV_NOPTS_VALUE ? out->pts : out->best_effort_timestamp;
                if (!m_timelineStarted.load() && ts != AV_NOPTS_VALUE) {
                    // The first decodable picture: numbering starts here.
                    m_scan.StartAt(ts);
                    m_timelineStarted = true;
                }
                // Waits while the table may still grow before it.
                const int current =
                    (ts == AV_NOPTS_VALUE || ts < m_seekFloor) ? -1 : m_scan.NumberOf(ts);
                if (current < 0 && m_scan.Complete() && m_scan.Count() == 0) {
                    av_frame_unref(out);
                    return Outcome::Missing;  // not one picture can be numbered
                }
                const PictureClock::Placement placed =
                    m_clock.PlaceByTimestamp(current, target, number);
                if (placed == PictureClock::Placement::Placed)
                    return Outcome::Found;
                av_frame_unref(out);
                if (placed == PictureClock::Placement::Past)
                    return Outcome::Past;
                continue;  // not one of the film's pictures
            }
            if (!m_clock.Place(m_index, out->pkt_dts, out->best_effort_timestamp, target, number)) {
                av_frame_unref(out);
                return Outcome::Past;
            }
            return Outcome::Found;
        }
        if (rc == AVERROR_EOF) {
            m_atEnd = true;
            if (m_clock.Next() >= 0)
                m_frameCount = m_clock.Next();
            return Outcome::Missing;
        }
        if (rc != AVERROR(EAGAIN) || m_draining)
            return Outcome::Missing;

        // The decoder wants input: the next packet of stream 0.
        for (;;) {
            rc = av_read_frame(m_format, m_packet);
            if (rc >= 0)
                m_bound.Packet(m_packet);
            if (rc < 0) {
                avcodec_send_packet(m_decoder, nullptr);
                m_draining = true;
                break;
            }
            if (m_packet->stream_index != m_stream) {
                av_packet_unref(m_packet);
                continue;
            }
            // A JPEG picture's scans are counted before it is decoded.
            if (m_jpegFrames && JpegWork(m_packet->data, static_cast<std::size_t>(m_packet->size)) >
                                    kJpegWorkLimit) {
                av_packet_unref(m_packet);
                m_stopped.store(static_cast<int>(Stop::TooMuchWork));
                return Outcome::Missing;
            }
            rc = avcodec_send_packet(m_decoder, m_packet);
            av_packet_unref(m_packet);
            if (rc == 0 || rc == AVERROR(EAGAIN))
                break;
            // A damaged packet: go on with the next one.
        }
    }
}
