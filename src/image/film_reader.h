// Exact frame access to the first stream of an AVI film through FFmpeg.
//
// The one thing to know: frame N is the picture at stream position N. Where
// the decoder puts pictures out in stream order (intra codecs, raw, MPEG-4 and
// H.264 without B-frames) a picture is numbered by the position of its chunk
// in the stream, and a dropped frame (an empty chunk, which FFmpeg skips)
// shows the picture before it. Timestamps in AVI files with B-frames are
// missing or shifted (one ahead, key frames stored before their display
// position): there a timestamp is only used to place the first picture after
// a seek, relative to the first picture of the film, and after that the
// pictures are counted. A seek that lands past the target goes one key frame
// further back.
//
// Films opened as any container (FilmContainers::Any: MP4, MOV, MKV, ...)
// are numbered by presentation timestamp instead (film_timeline.h), from a
// scan of their packets at open; an AVI opened so keeps the rules above.
// Every picture is turned upright by the stream's display matrix when it is
// converted (display_rotation.h).
//
// While a picture is converted for drawing, the next one is already being
// decoded on a helper thread (read-ahead); every call joins it before it
// touches the demuxer, the decoder or the cache.
#pragma once

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/band_converter.h"
#include "image/display_rotation.h"
#include "image/film_timeline.h"
#include "image/frame_rate.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// One decoded picture in the drawing layout: bottom-up rows of blue, green,
// red, each `stride` bytes (more than width x 3: see PictureBlock).
struct FilmPicture {
    int number = -1;
    int width = 0;
    int height = 0;
    int stride = 0;
    const std::uint8_t* bits = nullptr;  // the bottom row, inside `rows`
    PictureBlock rows;
};

// What FilmReader::Open accepts: AVI files only (the graphic-open rules), or
// any container FFmpeg demuxes that holds exactly one video stream.
enum class FilmContainers { AviOnly, Any };

class FilmReader {
public:
    // Recently decoded pictures kept (as decoded, about 3 MB each at 1920 x
    // 1080); a step back among them needs only a conversion.
    static constexpr int kCacheFrames = 32;

    FilmReader() = default;
    ~FilmReader();
    FilmReader(const FilmReader&) = delete;
    FilmReader& operator=(const FilmReader&) = delete;

    // Opens an AVI file (and nothing else), or with FilmContainers::Any a
    // film in any container with exactly one video stream (its other streams
    // are not the film's); false when it cannot be read.
    bool Open(const std::string& path, FilmContainers containers = FilmContainers::AviOnly);
    // The streams of an AVI file; 1 for a film opened as any container.
    int StreamCount() const;
    // The frame size the film's stream declares, upright (0 x 0 for a stream
    // without one).
    int DeclaredWidth() const;
    int DeclaredHeight() const;
    // Opens a decoder on stream 0; false when it is not a video stream or no
    // decoder can be had.
    bool PrepareFirstStream();
    bool HasDecoder() const { return m_decoder != nullptr; }

    // Frame `number` of stream 0, or null when the film has no such frame.
    // Valid until the next call.
    const FilmPicture* Frame(int number);
    // True when pictures are numbered by their stream position.
    bool NumbersByPosition() const { return m_byPosition; }
    // True when pictures are numbered by presentation timestamp (films
    // opened as any container, other than AVI).
    bool NumbersByTimestamp() const { return m_byPts; }
    // The pictures of a film numbered by timestamp (-1 otherwise).
    int PictureCount() const { return m_byPts ? m_timeline.Count() : -1; }
    // How stored pictures are turned upright (from the display matrix).
    DisplayTurn Turn() const { return m_turn; }
    // The frame rate of a film numbered by timestamp (constant, rate 0 for
    // other films).
    const FrameRateInfo& FrameRate() const { return m_rate; }

    // Counters for tests and benchmarks: seeks made and pictures decoded
    // (a read-ahead under way is waited for first).
    int SeekCount();
    int DecodeCount();

private:
    struct CacheEntry {
        int number = -1;
        AVFrame* raw = nullptr;  // a copy of the decoded picture
        std::uint64_t lastUse = 0;
    };
    enum class Outcome { Found, Past, Missing };

    CacheEntry* FindCached(int number);
    // Copies a decoded picture into the cache as picture `number`.
    CacheEntry* StoreInCache(int number, const AVFrame* decoded);
    const FilmPicture* Convert(CacheEntry& entry);
    const FilmPicture* ConvertPicture(const AVFrame* raw, int number);
    // Positions the decoder at key frame `keyIndex` of m_keyTimestamps (or at
    // the start of the film for -1).
    bool SeekToKey(int keyIndex);
    // The next picture out of the decoder, left in m_frame with its number.
    // Past when it is the first after a seek and lies beyond `target` (or
    // cannot be placed).
    Outcome ReceiveNext(int target, int& number);
    // Decodes forward until picture `number` is out, caching the last ones.
    Outcome DecodeUntil(int number);
    // Read-ahead of the picture after the newest one decoded.
    void StartReadAhead();
    // Waits for the read-ahead; its picture stays pending until taken or kept.
    void JoinReadAhead();
    void KeepAheadPicture();
    int KeyIndexAtOrBefore(std::int64_t timestamp) const;
    // The number of the picture shown at stream position `position` (the
    // last one at or before it), or -1 for none.
    int PictureShownAt(int position) const;

    // ---- films opened as any container ----
    // Picks the one video stream; false when there is none or several.
    bool ChooseVideoStream();
    // Reads the packet table and numbers the pictures by timestamp.
    bool BuildTimeline();
    int m_stream = 0;  // the film's stream
    bool m_anyContainer = false;
    std::string m_path;    // as opened, for the packet scan
    bool m_byPts = false;  // numbered by presentation timestamp
    PresentationIndex m_timeline;
    bool m_timelineStarted = false;          // the first picture was put out
    std::int64_t m_seekFloor = INT64_MIN;    // pictures before it are dropped
    DisplayTurn m_turn = DisplayTurn::None;  // applied at conversion
    PictureBlock m_stored;                   // a picture as stored, before its turn
    FrameRateInfo m_rate;

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    BandConverter m_converter;
    FilmPicture m_picture;  // the one converted picture handed out

    std::vector<std::int64_t> m_keyTimestamps;      // index timestamps of key frames
    std::int64_t m_firstTimestamp = 0;              // of the first index entry
    std::int64_t m_packetCount = -1;                // index entries (stream positions) of stream 0
    bool m_byPosition = false;                      // numbered by stream position, see above
    std::vector<std::int64_t> m_pictureTimestamps;  // of the chunks with a picture
    int m_maxKeyGap = 1;

    bool m_baseKnown = false;
    std::int64_t m_baseTimestamp = 0;  // best-effort timestamp of picture 0
    int m_nextNumber = -1;             // number of the next picture out; -1 unknown
    bool m_fromStart = false;          // the run began at the film's start
    bool m_draining = false;
    bool m_atEnd = false;
    int m_frameCount = -1;  // known once the end was reached counting

    void ReadAheadLoop();
    std::thread m_aheadThread;  // started at the first read-ahead
    std::mutex m_aheadMutex;
    std::condition_variable m_aheadWake;
    std::condition_variable m_aheadDone;
    std::atomic<bool> m_aheadRequested{false};
    std::atomic<bool> m_aheadBusy{false};  // requested or running: the decoder is the helper's
    bool m_aheadStop = false;
    AVFrame* m_aheadFrame = nullptr;  // decoded by the read-ahead, not yet cached
    int m_aheadNumber = -1;

    std::vector<CacheEntry> m_cache;
    std::uint64_t m_useClock = 0;
    int m_seekCount = 0;
    int m_decodeCount = 0;
};
