/*
 * Pulls the pictures of one video stream out of a film, one at a time. Open sets up the demuxer
 * and decoder that Next and Seek work on, so it must have returned true first. Next leaves its
 * picture in m_frame, where Convert and Timestamp read it, so both belong after a Next that
 * returned true. Seek moves the reading position, and the following Next goes on from there.
 */
#include "bare_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

BareDecoder::~BareDecoder() {
    sws_freeContext(m_sws);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

bool BareDecoder::Open(const std::string& path) {
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (m_packet == nullptr || m_frame == nullptr ||
        avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(m_format, nullptr) < 0) {
        return false;
    }
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_stream < 0)
        return false;
    // The demuxer can then drop packets of the other streams early; Next still checks each
    // packet's index.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (static_cast<int>(i) != m_stream)
            m_format->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVCodecParameters* par = m_format->streams[m_stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    m_codec = decoder != nullptr ? avcodec_alloc_context3(decoder) : nullptr;
    if (m_codec == nullptr || avcodec_parameters_to_context(m_codec, par) < 0)
        return false;
    // FFmpeg's own choice of threads; the library's default would be one.
    m_codec->thread_count = 0;
    m_codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    return avcodec_open2(m_codec, decoder, nullptr) >= 0;
}

bool BareDecoder::Next() {
    av_frame_unref(m_frame);
    for (;;) {
        const int rc = avcodec_receive_frame(m_codec, m_frame);
        if (rc == 0)
            return true;
        // EAGAIN asks for more packets; once draining has begun there are none left to give.
        if (rc != AVERROR(EAGAIN) || m_draining)
            return false;
        if (av_read_frame(m_format, m_packet) < 0) {
            // A null packet makes the decoder hand out the pictures it still holds, which frame
            // threads delay.
            avcodec_send_packet(m_codec, nullptr);
            m_draining = true;
            continue;
        }
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
    }
}

void BareDecoder::Convert() {
    m_sws = sws_getCachedContext(
        m_sws, m_frame->width, m_frame->height, static_cast<AVPixelFormat>(m_frame->format),
        m_frame->width, m_frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    const int stride = (m_frame->width * 3 + 63) / 64 * 64 + 64;
    m_bgr.resize(static_cast<std::size_t>(stride) * (m_frame->height + 1));
    // The top row goes to the highest row address and the negative stride walks down from it. At
    // 1920 x 1080 the stride is 5760 + 64 = 5824, so the top row starts at 5824 * 1079.
    std::uint8_t* dst[4] = {m_bgr.data() + static_cast<std::size_t>(stride) * (m_frame->height - 1),
                            nullptr, nullptr, nullptr};
    int dstStride[4] = {-stride, 0, 0, 0};
    sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, dst, dstStride);
}

void BareDecoder::Seek(std::int64_t timestamp) {
    if (timestamp == INT64_MIN) {
        // The film's start: its first timestamp, or its first byte.
        const std::int64_t start = m_format->streams[m_stream]->start_time;
        if (av_seek_frame(m_format, m_stream, start != AV_NOPTS_VALUE ? start : 0,
                          AVSEEK_FLAG_BACKWARD) < 0) {
            av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BYTE);
        }
    } else {
        av_seek_frame(m_format, m_stream, timestamp, AVSEEK_FLAG_BACKWARD);
    }
    // Without the flush, pictures from before the seek could still come out; it also lets a
    // drained decoder take packets again.
    avcodec_flush_buffers(m_codec);
    m_draining = false;
}

std::int64_t BareDecoder::Timestamp() const {
    return m_frame->best_effort_timestamp;
}

int BareDecoder::Threads() const {
    return m_codec != nullptr ? m_codec->thread_count : 0;
}
