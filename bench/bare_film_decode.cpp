// The bare FFmpeg decode the whole-process benchmark (stepping.sh) compares
// the film module with: libavformat and libavcodec with their default
// threading, each picture converted to bottom-up BGR with swscale into one
// reused buffer, nothing else.
//
//   bare_film_decode forward FILM COUNT   decodes and converts COUNT + 1 pictures
//   bare_film_decode back FILM FROM COUNT decodes up to picture FROM, then COUNT
//                                         uncached steps back: each a seek to the
//                                         key frame at or before the target and a
//                                         decode forward to it, converted
// Exit status 0 when every picture was had.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

struct Bare {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    std::vector<std::uint8_t> bgr;
    std::int64_t firstPts = 0;
    bool draining = false;

    bool Open(const char* path) {
        if (avformat_open_input(&format, path, nullptr, nullptr) < 0)
            return false;
        avformat_find_stream_info(format, nullptr);
        const AVCodec* decoder = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[0]->codecpar);
        // Default threading: FFmpeg chooses (thread_count 0, frame and slice),
        // as the ffmpeg tool does; the library's own default is one thread.
        codec->thread_count = 0;
        return avcodec_open2(codec, decoder, nullptr) >= 0;
    }
    // The next picture out of the decoder, in `frame`.
    bool Next() {
        av_frame_unref(frame);
        for (;;) {
            const int rc = avcodec_receive_frame(codec, frame);
            if (rc == 0)
                return true;
            if (rc != AVERROR(EAGAIN) || draining)
                return false;
            if (av_read_frame(format, packet) < 0) {
                avcodec_send_packet(codec, nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index == 0)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }
    void Convert() {
        sws = sws_getCachedContext(
            sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
            frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
        const int stride = (frame->width * 3 + 63) / 64 * 64 + 64;
        bgr.resize(static_cast<std::size_t>(stride) * (frame->height + 1));
        std::uint8_t* dst[4] = {bgr.data() + static_cast<std::size_t>(stride) * (frame->height - 1),
                                nullptr, nullptr, nullptr};
        int dstStride[4] = {-stride, 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    }
    std::int64_t Number() const {
        std::int64_t ts = frame->best_effort_timestamp;
        return ts == AV_NOPTS_VALUE ? -1 : ts - firstPts;
    }
    // Seeks to the key frame at or before picture `n` and decodes forward
    // to it (the uncached step back).
    bool DecodeAt(std::int64_t n) {
        av_seek_frame(format, 0, firstPts + n, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        draining = false;
        while (Next()) {
            if (Number() >= n) {
                Convert();
                return true;
            }
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s forward FILM COUNT | back FILM FROM COUNT\n", argv[0]);
        return 2;
    }
    av_log_set_level(AV_LOG_QUIET);
    Bare bare;
    if (!bare.Open(argv[2]))
        return 1;
    if (!bare.Next())
        return 1;
    bare.firstPts = bare.frame->best_effort_timestamp;
    bare.Convert();
    if (std::strcmp(argv[1], "forward") == 0) {
        const long count = std::atol(argv[3]);
        for (long i = 0; i < count; ++i) {
            if (!bare.Next())
                return 1;
            bare.Convert();
        }
    } else {
        if (argc < 5)
            return 2;
        const long from = std::atol(argv[3]);
        const long count = std::atol(argv[4]);
        for (long i = 1; i <= from; ++i) {
            if (!bare.Next())
                return 1;
            bare.Convert();
        }
        for (long k = 1; k <= count; ++k) {
            if (!bare.DecodeAt(from - k))
                return 1;
        }
    }
    return 0;
}
