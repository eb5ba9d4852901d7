// FFmpeg behind FilmDecoder: demuxing with the AVI demuxer only, decoding of
// stream 0 with the decoder's own threads, numbering by film_index.h.
#include "image/film_decoder.h"

#include <cassert>
#include <climits>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

#include "base/picture_budget.h"
#include "image/frame_pool.h"

static_assert(kNoTimestamp == AV_NOPTS_VALUE);

namespace {

// The most pixels a picture may have: its blue-green-red rows must fit the
// picture budget. FFmpeg refuses to allocate larger pictures than this.
constexpr std::int64_t kMaxPixels = kPictureBudgetBytes / 3;

// Under ThreadSanitizer the decoder runs without threads of its own. FFmpeg is
// not instrumented: the hand-overs between its frame threads (C11 atomics)
// are invisible to the sanitizer, which would report every picture. The film
// module's own threads (read-ahead, band conversion) are checked as they are.
#if defined(__SANITIZE_THREAD__)
constexpr bool kDecoderThreadsAllowed = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kDecoderThreadsAllowed = false;
#else
constexpr bool kDecoderThreadsAllowed = true;
#endif
#else
constexpr bool kDecoderThreadsAllowed = true;
#endif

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
#ifndef NDEBUG
    const std::thread::id user = m_user.load();
    assert(user == std::thread::id() || user == std::this_thread::get_id());
#endif
}

bool FilmDecoder::Open(const std::string& path) {
    CheckTurn();
    av_log_set_level(AV_LOG_QUIET);
    const AVInputFormat* avi = av_find_input_format("avi");
    if (avi == nullptr)
        return false;
    if (avformat_open_input(&m_format, path.c_str(), avi, nullptr) < 0) {
        m_format = nullptr;
        return false;
    }
    // The probe decodes pictures too: none larger than the budget, and on
    // one thread.
    std::vector<AVDictionary*> options(m_format->nb_streams, nullptr);
    for (AVDictionary*& o : options) {
        av_dict_set_int(&o, "max_pixels", kMaxPixels, 0);
        av_dict_set(&o, "threads", "1", 0);
    }
    if (avformat_find_stream_info(m_format, options.empty() ? nullptr : options.data()) < 0) {
        // Streams are still known from the header; decoding may yet work.
    }
    for (AVDictionary*& o : options)
        av_dict_free(&o);
    return true;
}

int FilmDecoder::StreamCount() const {
    return m_format == nullptr ? 0 : static_cast<int>(m_format->nb_streams);
}

int FilmDecoder::DeclaredWidth() const {
    return StreamCount() > 0 ? m_format->streams[0]->codecpar->width : 0;
}

int FilmDecoder::DeclaredHeight() const {
    return StreamCount() > 0 ? m_format->streams[0]->codecpar->height : 0;
}

std::int64_t FilmDecoder::DeclaredFrameBytes() const {
    const std::int64_t w = DeclaredWidth();
    const std::int64_t h = DeclaredHeight();
    if (w <= 0 || h <= 0)
        return 0;
    const int format = m_format->streams[0]->codecpar->format;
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
    AVStream* stream = m_format->streams[0];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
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
    if (avcodec_parameters_to_context(decoder, stream->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        return false;
    }
    m_decoder = decoder;
    m_packet = av_packet_alloc();
    if (m_packet == nullptr) {
        avcodec_free_context(&m_decoder);
        return false;
    }
    // Other streams are never decoded: let the demuxer drop their packets.
    for (unsigned i = 1; i < m_format->nb_streams; ++i)
        m_format->streams[i]->discard = AVDISCARD_ALL;

    std::vector<FilmIndexEntry> entries;
    const int count = avformat_index_get_entries_count(stream);
    entries.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        entries.push_back(FilmIndexEntry{entry->timestamp, (entry->flags & AVINDEX_KEYFRAME) != 0});
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
    const bool intraOnly =
        descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
    const bool inStreamOrder =
        intraOnly || (stream->codecpar->video_delay == 0 && decoder->has_b_frames == 0);
    m_index.Build(entries, inStreamOrder, stream->nb_frames);
    m_clock.AfterSeek(true);  // the demuxer stands at the start of the film
    return true;
}

bool FilmDecoder::SeekToKey(int key) {
    CheckTurn();
    ++m_seekCount;
    const std::int64_t target = m_index.SeekTimestamp(key);
    int rc = av_seek_frame(m_format, 0, target, AVSEEK_FLAG_BACKWARD);
    if (rc < 0 && key <= 0)
        rc = av_seek_frame(m_format, 0, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    avcodec_flush_buffers(m_decoder);
    m_draining = false;
    m_atEnd = false;
    m_clock.AfterSeek(key <= 0);
    return rc >= 0;
}

FilmDecoder::Outcome FilmDecoder::ReceiveNext(int target, AVFrame* out, int& number) {
    CheckTurn();
    for (;;) {
        int rc = avcodec_receive_frame(m_decoder, out);
        if (rc == 0) {
            ++m_decodeCount;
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
            if (rc < 0) {
                avcodec_send_packet(m_decoder, nullptr);
                m_draining = true;
                break;
            }
            if (m_packet->stream_index != 0) {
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
