// Exact frame access to the first stream of an AVI film, or to the one video
// stream of a film in any container: the reader that coordinates the pieces
// of the film module, which are
//   film_index.h    the index and numbering rules (frame N is the picture at
//                   stream position N; see there),
//   film_timeline.h the numbering by presentation timestamp of films opened
//                   as any container other than AVI (frame N is the N-th
//                   picture shown),
//   film_decoder.h  FFmpeg's demuxer and decoder, with its own threads,
//   frame_cache.h   the back-step cache, by reference and bounded in bytes,
//   frame_pool.h    the decoder's picture buffers, recycled and made ahead,
// and here the read-ahead: while the user looks at picture N, two helper
// threads of the reader decode the next pictures (the decoding helper, with
// FFmpeg's own threads under it) and convert them to the drawing layout (the
// converting helper, into a few reused buffers), one picture decoded while
// the one before it is converted, so that a step forward only takes a picture
// that is already there. The decoder belongs to the decoding helper while it
// reads ahead and to the caller otherwise; every hand-over waits on a
// condition variable. Steps back come from the cache (one conversion; none
// for films whose pictures are all key frames, whose cache keeps the shown
// pictures as converted, so that a step back hands a buffer over); a far
// jump seeks to the key frame before its target and decodes forward. After a
// jump one picture is read ahead; the queue grows by one with each step
// forward taken from it, up to kMaxAhead, so that a jump wastes no decoding
// and steady stepping has pictures in hand. Every picture is turned upright
// by the stream's display matrix as it is converted (display_rotation.h).
//
// Memory: a film whose pictures would not fit the picture budget is refused;
// otherwise the buffers, the cache and the decoder's threads are planned so
// that the film module stays within about kFilmBudgetBytes whatever the size
// of the pictures (an 8K film keeps one buffer, reads nothing ahead, caches a
// picture and decodes on one thread).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/band_converter.h"
#include "image/film_decoder.h"
#include "image/frame_cache.h"

struct AVFrame;

// One decoded picture in the drawing layout: bottom-up rows of blue, green,
// red, each `stride` bytes (more than width x 3: see PictureBlock).
struct FilmPicture {
    int number = -1;
    int width = 0;
    int height = 0;
    int stride = 0;
    const std::uint8_t* bits = nullptr;  // the bottom row
};

class FilmReader {
public:
    // What the film module may hold, all told (buffers, cache, decoder).
    static constexpr std::int64_t kFilmBudgetBytes = std::int64_t{512} << 20;
    // Converted pictures kept ready ahead of the one shown, at most.
    static constexpr int kMaxAhead = 4;
    // Threads that convert pictures: the caller's and the converting helper.
    static constexpr int kConverters = 2;

    // How the memory of an open film is shared out.
    struct MemoryPlan {
        std::int64_t pictureBytes = 0;  // one buffer in the drawing layout
        std::int64_t frameBytes = 0;    // one decoded picture (estimate)
        int buffers = 1;                // drawing-layout buffers: shown + ahead
        int ahead = 0;                  // pictures read ahead (0: no read-ahead)
        int decoderThreads = 0;         // asked of FFmpeg (0: its own choice)
        std::int64_t cacheBudget = 0;
        // Films of key frames only: pictures kept converted for the way back
        // (the decoded ones then only what is in hand, cacheBudget); 0 for
        // others, and when not enough of them fit to be worth it.
        std::int64_t pictureCacheBudget = 0;
        // Scratch buffers of the converters for turned films (pictures as
        // stored, before their turn: one per converter that runs); 0 for
        // films shown as stored.
        std::int64_t scratchBytes = 0;
        bool parallelConversion = true;
    };
    // What it holds now (waits for a read-ahead under way).
    struct MemoryUse {
        std::int64_t cacheBytes = 0;
        int cachedPictures = 0;
        std::int64_t keptBytes = 0;  // converted pictures kept (PictureCache)
        int keptPictures = 0;
        std::int64_t bufferBytes = 0;  // drawing-layout buffers allocated
        int buffers = 0;
        int queued = 0;  // pictures decoded ahead, not yet taken
        int decoderThreads = 0;
    };
    // The plan for pictures of width x height (upright) whose decoded form
    // takes `frameBytes`, `turned` when they are stored otherwise,
    // `intraOnly` when every picture is a key frame; false when a picture
    // would not fit the picture budget (or, turned, the film would not fit
    // the film budget).
    static bool PlanMemory(int width, int height, std::int64_t frameBytes, MemoryPlan& plan,
                           bool turned = false, bool intraOnly = false);

    FilmReader();
    ~FilmReader();
    FilmReader(const FilmReader&) = delete;
    FilmReader& operator=(const FilmReader&) = delete;

    // Opens an AVI file (and nothing else), or with FilmContainers::Any a
    // film in any container with exactly one video stream (its other streams
    // are not the film's); false when it cannot be read.
    bool Open(const std::string& path, FilmContainers containers = FilmContainers::AviOnly);
    // The streams of an AVI file; 1 for a film opened as any container.
    int StreamCount() const;
    // The frame size the film's stream declares, upright (0 x 0 for a
    // stream without one).
    int DeclaredWidth() const;
    int DeclaredHeight() const;
    // Opens a decoder on stream 0 and decodes its first picture; false when
    // it is not a video stream, no decoder can be had, its pictures exceed
    // the picture budget or not one picture can be decoded.
    bool PrepareFirstStream();
    bool HasDecoder() const { return m_decoder.HasDecoder(); }

    // Frame `number` of stream 0, or null when the film has no such frame.
    // Valid until the next call.
    const FilmPicture* Frame(int number);
    // True when pictures are numbered by their stream position.
    bool NumbersByPosition() const { return m_decoder.Index().NumbersByPosition(); }
    // True when pictures are numbered by presentation timestamp (films
    // opened as any container, other than AVI).
    bool NumbersByTimestamp() const { return m_decoder.NumbersByTimestamp(); }
    // The pictures of a film numbered by timestamp (-1 otherwise).
    int PictureCount() const {
        return NumbersByTimestamp() ? static_cast<int>(m_decoder.PictureLimit()) : -1;
    }
    // How stored pictures are turned upright (from the display matrix).
    DisplayTurn Turn() const { return m_decoder.Turn(); }
    // The frame rate of a film numbered by timestamp (constant, rate 0 for
    // other films).
    const FrameRateInfo& FrameRate() const { return m_decoder.FrameRate(); }

    // Counters for tests and benchmarks: seeks made and pictures decoded
    // (a read-ahead under way is waited for first).
    int SeekCount();
    int DecodeCount();
    // Pictures converted to the drawing layout, on any thread.
    int ConversionCount();
    const MemoryPlan& Plan() const { return m_plan; }
    MemoryUse Memory();

private:
    // A drawing-layout buffer and who holds it.
    enum class SlotState { Free, Shown, Converting, Queued };
    struct Slot {
        PictureBlock rows;
        SlotState state = SlotState::Free;
    };
    // A picture decoded ahead: its frame (owned) and, once converted, the
    // slot that holds it in the drawing layout (-1 if not converted).
    enum class AheadState { Decoded, Converting, Ready };
    struct AheadPicture {
        int number = -1;
        AVFrame* frame = nullptr;
        int slot = -1;
        AheadState state = AheadState::Decoded;
    };

    // ---- the caller's thread only ----
    // Takes picture `number` from the read-ahead, waiting for it when the
    // helper is about to put it out; false when it will not come from there.
    bool TakeFromReadAhead(int number);
    // Converts `frame` as picture `number` into the shown buffer.
    const FilmPicture* ShowConverted(const AVFrame* frame, int number);
    // Shows picture `number` from the converted pictures kept; false when
    // it is not kept.
    bool ShowKept(int number);
    // Makes sure a slot is the shown one; false when none is to be had.
    bool HoldShownSlot();
    // Takes the decoder back from the helper: the read-ahead stops, what it
    // has decoded goes to the cache.
    void StopReadAhead();
    // Lets the helper read ahead from where the decoder stands.
    void StartReadAhead();
    // Decodes forward until picture `number` is out, caching the last ones.
    FilmDecoder::Outcome DecodeUntil(int number);
    const FilmPicture* Decode(int number);
    void Publish(int slot, int number);
    // Sizes `rows` for `frame` turned upright; false when it cannot be had.
    bool SizeUpright(const AVFrame* frame, PictureBlock& rows) const;

    FilmDecoder m_decoder;  // the helper's while m_shared.busy, see below
    FrameCache m_cache;
    PictureCache m_pictures;    // pictures shown before, converted (key frames only)
    BandConverter m_converter;  // conversions on the caller's thread
    PictureBlock m_scratch;     // its picture as stored, before the turn
    AVFrame* m_frame = nullptr;
    FilmPicture m_picture;  // the one picture handed out, in m_slots[m_shownSlot]
    int m_shownSlot = -1;
    int m_forwardRun = 0;  // forward steps in a row served by the read-ahead
    MemoryPlan m_plan;

    // ---- shared with the helper threads: under m_mutex ----
    // The slots' states, the queue and the flags are read and written only
    // under the mutex. A slot's rows belong to whoever its state names: the
    // converting helper writes only a slot in state Converting, the caller
    // only the Shown one. A queued picture being converted stays in the queue
    // until it is Ready.
    struct Shared {
        std::deque<AheadPicture> queue;  // in picture order
        int depth = 0;                   // pictures wanted ahead
        int nextNumber = -1;             // number of the helper's next picture
        bool enabled = false;            // the decoding helper may use the decoder
        bool busy = false;               // it is using the decoder now
        bool ended = false;              // the decoder has given its last picture
        bool quit = false;
    };
    std::mutex m_mutex;
    std::condition_variable m_wake;  // to the helpers: there is work, or quit
    std::condition_variable m_done;  // from the helpers: a picture, or idle
    Shared m_shared;
    std::vector<Slot> m_slots;  // sized at PrepareFirstStream, never resized after

    // ---- the helper threads' own ----
    void HelperLoop();
    void ConverterLoop();
    // Under m_mutex: work for the decoding helper, for the converting one,
    // and both idle.
    bool HelperHasWork() const;
    AheadPicture* PictureToConvert();
    bool Idle();
    int FreeSlot() const;            // under m_mutex; -1 for none
    BandConverter m_aheadConverter;  // the converting helper's
    PictureBlock m_aheadScratch;     // its picture as stored, before the turn
    std::thread m_helper;            // both started with the first read-ahead
    std::thread m_converterThread;
    std::atomic<int> m_conversions{0};
};
