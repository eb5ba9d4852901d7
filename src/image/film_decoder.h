// FFmpeg's demuxer and the decoder (with its own frame and slice threads) of
// a film's stream, numbering its pictures by film_index.h (AVI) or by
// presentation timestamp (film_timeline.h, other containers).
//
// One thread at a time uses it: the reader hands it over (HandTo), and every
// entry point checks, in every build, that the calling thread has its turn.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/display_rotation.h"
#include "image/film_index.h"
#include "image/film_packet_scan.h"
#include "image/film_read_bound.h"
#include "image/film_timeline.h"
#include "image/frame_rate.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
class FramePool;

// What FilmDecoder::Open accepts: AVI files only (the graphic-open rules), or
// any container FFmpeg demuxes that holds exactly one video stream.
enum class FilmContainers { AviOnly, Any };

class FilmDecoder {
public:
    enum class Outcome { Found, Past, Missing };

    FilmDecoder() = default;
    ~FilmDecoder();
    FilmDecoder(const FilmDecoder&) = delete;
    FilmDecoder& operator=(const FilmDecoder&) = delete;

    // Opens an AVI file (and nothing else), or with FilmContainers::Any a
    // regular file in any container of one-file films with exactly one video
    // stream (not counting cover pictures); false when it cannot be read.
    // The probe decodes nothing larger than the picture budget allows.
    bool Open(const std::string& path, FilmContainers containers = FilmContainers::AviOnly);
    // The streams of an AVI file; 1 for a film opened as any container.
    int StreamCount() const;
    // The frame size the film's stream declares, upright (0 x 0 for a stream
    // without one).
    int DeclaredWidth() const;
    int DeclaredHeight() const;
    // The bytes one decoded picture of the declared size takes (an estimate
    // for the memory plan; 0 when the size is unknown).
    std::int64_t DeclaredFrameBytes() const;
    // Opens a decoder on the film's stream with `threads` decoder threads (0: as many
    // as FFmpeg chooses) and reads the index; false when it is not a video
    // stream or no decoder can be had. Its pictures come from a FramePool
    // that makes buffers ahead while it holds less than `poolAheadBytes` and
    // never holds more than `poolLimitBytes`.
    bool OpenFirstStream(int threads, std::int64_t poolAheadBytes, std::int64_t poolLimitBytes);
    bool HasDecoder() const { return m_decoder != nullptr; }
    // The threads the decoder runs (1 when it has none of its own).
    int DecoderThreads() const;

    const FilmIndex& Index() const { return m_index; }
    // True when pictures are numbered by presentation timestamp (films
    // opened as any container, other than AVI).
    bool NumbersByTimestamp() const { return m_byPts; }
    // True when the film's stamps cannot be trusted (film_timeline.h,
    // StampsUntrusted): its pictures are numbered in the decoder's output
    // order, counted from the film's start.
    bool NumbersByOutput() const { return m_counted; }
    // How stored pictures are turned upright (from the display matrix).
    DisplayTurn Turn() const { return m_turn; }
    // True when the film's codec makes every picture a key frame (MJPEG,
    // raw video and the like).
    bool IntraOnly() const;
    // The frame rate of a film numbered by timestamp, from the pictures
    // numbered so far once its first picture is decoded (rate 0 for others).
    FrameRateInfo FrameRate() const;

    // The numbering, whichever rules apply. The number of the picture shown
    // at `position` (-1 for none); the pictures there are (-1 unknown); the
    // key frame at or before picture `number` (-1 none); and whether
    // `target` is reached by decoding on rather than by seeking.
    // Films numbered by timestamp while their table is still read: waits
    // for the numbering to reach `position`, and the limit is what is
    // numbered so far (FinalCount: -1 until the table is whole).
    int PictureShownAt(int position) const;
    std::int64_t PictureLimit() const;
    int FinalCount() const;
    int WaitForFinalCount() const;
    // Told when a wait for the numbering takes long, and when it is over.
    void SetWaitNotice(std::function<void(bool)> notice) {
        m_scan.SetWaitNotice(std::move(notice));
    }
    // The numbering came from the container's own index (no scan).
    bool NumberedFromIndex() const { return m_fromIndex; }
    int KeyAtOrBefore(int number) const;
    bool DecodeForward(int target) const;
    // Pictures are counted from the first one decoded from here on.
    void CountPictures() { m_index.CountPictures(); }

    // Positions the decoder at key frame `key` of the index (or at the start
    // of the film for -1).
    bool SeekToKey(int key);
    // The next picture out of the decoder, moved into `out` with its number.
    // Past when it is the first after a seek and lies beyond `target` (or
    // cannot be placed); Missing at the end of the film or on an error.
    Outcome ReceiveNext(int target, AVFrame* out, int& number);

    // Number of the next picture out; -1 unknown (right after a seek).
    int NextNumber() const { return m_clock.Next(); }
    bool FromStart() const { return m_clock.FromStart(); }
    bool AtEnd() const { return m_atEnd; }
    // Pictures in the film, once its end was reached counting; else -1.
    int FrameCount() const { return m_frameCount; }
    // Seconds from the first picture to picture `number` (its presentation
    // timestamp; pictures numbered by position at the stream's frame rate);
    // -1 when it is not known (not numbered yet).
    double PictureSeconds(int number) const;

    // Counters for tests and benchmarks (any thread may read them).
    int SeekCount() const { return m_seekCount.load(); }
    int DecodeCount() const { return m_decodeCount.load(); }
    // Bytes read from the file so far, by the demuxer and by the packet scan
    // once it has ended (the decoder's turn is needed).
    std::int64_t BytesRead() const;

    // Checks every picture as decoded against the memory planned for the
    // film: `fits` (width, height, bytes of the decoded picture, as stored)
    // false stops the film there: that picture and every later request give
    // Missing. Called on whichever thread has the decoder's turn.
    void SetPictureCheck(std::function<bool(int, int, std::int64_t)> fits) {
        m_fits = std::move(fits);
    }
    // Why the decoder stopped, once it has (any thread may ask): a picture
    // larger than the plan allows (its size, as stored, below; for good), or
    // an MJPEG picture whose scans would take more work than the JPEG work
    // bound (jpeg_work.h), refused before it is decoded (until the next seek).
    enum class Stop { None, PictureTooLarge, TooMuchWork };
    Stop StopReason() const { return static_cast<Stop>(m_stopped.load()); }
    bool Stopped() const { return m_stopped.load() != 0; }
    int StoppedWidth() const { return m_stoppedWidth.load(); }
    int StoppedHeight() const { return m_stoppedHeight.load(); }

    // Gives the decoder's turn to thread `user` (checked by every entry point).
    void HandTo(std::thread::id user);

private:
    void CheckTurn() const;
    // Picks the one video stream; false when there is none or several.
    bool ChooseVideoStream();
    // The packet table of the film's stream for the numbering by timestamp:
    // the container's index where it can be trusted (film_container_index.h),
    // else a scan on a helper thread (the first picture decoded then starts it).
    bool BuildTimeline(const AVCodecContext* decoder);
    // Films numbered in output order: where decoding stands after a seek is
    // known only at the key frames whose number was met counting from the
    // start, and only those are sought.
    struct CountedKey {
        std::int64_t pts = 0;  // of its picture (and packet)
        int number = 0;
    };
    int CountedKeyAtOrBefore(int number) const;
    // The earliest stamp of the first packets: a seek there lands at the first.
    static std::int64_t StartOf(const std::vector<PacketStamp>& first);
    // Decodes the first packets and tells whether the stamps of the pictures
    // put out go back (the decoder reorders them); the demuxer and decoder
    // then stand at the film's start again. False when they cannot.
    bool FirstOutputGoesBack(std::int64_t start, bool& goesBack);
    // Numbers a picture out in output order; false when the first picture
    // after a seek is not the key frame sought (or lies beyond `target`).
    bool PlaceCounted(const AVFrame* out, int target, int& number);

    FilmReadBound m_bound;  // declared first: outlives the demuxer's reads
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVPacket* m_packet = nullptr;
    FramePool* m_pool = nullptr;  // closed after the decoder is freed
    FilmIndex m_index;
    PictureClock m_clock;
    int m_stream = 0;  // the film's stream
    bool m_anyContainer = false;
    std::string m_path;  // as opened, for the packet scan
    bool m_byPts = false;
    FilmScan m_scan;
    bool m_fromIndex = false;
    bool m_counted = false;
    bool m_learnKeys = false;                    // stamps are at least distinct
    std::int64_t m_countedStart = 0;             // a seek here lands at the first packet
    mutable std::mutex m_keysMutex;              // the read-ahead learns, the reader seeks
    std::vector<CountedKey> m_countedKeys;       // by number, under m_keysMutex
    int m_soughtKey = -1;                        // the key frame sought last (-1: the start)
    std::atomic<bool> m_timelineStarted{false};  // the first picture was put out
    std::int64_t m_seekFloor = kNoTimestamp;     // pictures before it are dropped
    DisplayTurn m_turn = DisplayTurn::None;
    bool m_draining = false;
    bool m_atEnd = false;
    int m_frameCount = -1;
    std::function<bool(int, int, std::int64_t)> m_fits;
    std::atomic<int> m_stopped{0};  // a Stop
    bool m_jpegFrames = false;      // pictures are JPEG pictures (MJPEG)
    std::atomic<int> m_stoppedWidth{0};
    std::atomic<int> m_stoppedHeight{0};
    std::atomic<int> m_seekCount{0};
    std::atomic<int> m_decodeCount{0};
    std::atomic<std::thread::id> m_user{};  // default: not handed around yet
};
