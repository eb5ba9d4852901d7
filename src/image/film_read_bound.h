// Keeps a demuxer from reading far past the last packet it gave: a film
// followed by a run of zeros or junk (a camera that reserved the file and
// stopped short) would otherwise have the demuxer search the rest of the
// file, byte by byte, for a packet that is not there, on every pass to the
// end. Past kBytesPastLastPacket without a packet, reading stops as at the
// end of the file; going back (a seek) reads again as usual.
#pragma once

#include <atomic>
#include <cstdint>

struct AVFormatContext;
struct AVPacket;

class FilmReadBound {
public:
    // Bytes a demuxer may read past the end of the last packet it gave (or,
    // before its first one, past where it stood when the bound was
    // attached): far more than any gap between a film's packets, a fraction
    // of a second of searching.
    static constexpr std::int64_t kBytesPastLastPacket = std::int64_t{32} << 20;

    FilmReadBound() = default;
    FilmReadBound(const FilmReadBound&) = delete;
    FilmReadBound& operator=(const FilmReadBound&) = delete;

    // Watches the reads of `format`, a context not yet opened (the file
    // takes its interrupt callback when it is opened), unbounded until the
    // header is read and Rearm is called. The bound must outlive the
    // context's reads.
    void Attach(AVFormatContext* format);
    // A packet read from it: reading may go on up to the budget past its end.
    void Packet(const AVPacket* packet);
    // Around a seek, which may read anywhere: unbounded until Rearm, which
    // bounds reading from where the seek left the demuxer.
    void Suspend() { m_suspended = true; }
    void Rearm();
    // After a seek of stream `stream` to `timestamp`: a demuxer with an
    // index (MP4, MOV) moves in the file only when it reads the packet it
    // sought, so the bound is counted from that packet's place in the index
    // (or from where the file stands, whichever is further).
    void RearmAfterSeek(int stream, std::int64_t timestamp);
    // A read under way also ends once `*stop` is set (null: never).
    void StopWhen(const std::atomic<bool>* stop) { m_stopFlag = stop; }
    // True once the bound stopped a read.
    bool Stopped() const { return m_stopped; }

private:
    static int Interrupt(void* opaque);

    AVFormatContext* m_format = nullptr;
    std::int64_t m_furthest = 0;  // end of the furthest packet read
    bool m_suspended = false;
    const std::atomic<bool>* m_stopFlag = nullptr;
    bool m_stopped = false;
};
