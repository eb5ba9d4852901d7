// The one bare decoder every film benchmark compares the film module with:
// FFmpeg's demuxer and the decoder of the film's video stream, threaded as
// FFmpeg chooses (thread_count 0, frame and slice threads, as the ffmpeg tool
// does), and optionally each picture converted to bottom-up BGR with swscale
// into one reused buffer. Nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class BareDecoder {
public:
    BareDecoder() = default;
    explicit BareDecoder(const std::string& path) { Open(path); }
    ~BareDecoder();
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;

    bool Open(const std::string& path);
    // The next picture out of the decoder; false at the end or on an error.
    bool Next();
    // The picture last put out, as bottom-up BGR rows.
    void Convert();
    // Backward seek to `timestamp` of the stream (INT64_MIN: the start).
    void Seek(std::int64_t timestamp);
    // The best-effort timestamp of the last picture.
    std::int64_t Timestamp() const;
    int Threads() const;

private:
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_sws = nullptr;
    std::vector<std::uint8_t> m_bgr;
    int m_stream = 0;
    bool m_draining = false;
};
