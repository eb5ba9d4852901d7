// Exact frame access to the one video stream of a film (the first stream of
// an AVI): a request is served from the picture shown, the read-ahead, the
// back-step caches, decoding on, or a seek to the key frame before it. A film
// whose pictures would not fit the picture budget is refused; the rest stays
// within about kFilmBudgetBytes whatever the picture size.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "image/band_converter.h"
#include "image/film_decoder.h"
#include "image/frame_cache.h"
#include "image/read_ahead.h"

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

class FilmReader : private PictureKeeper {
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
    // What it holds now (counted once the read-ahead rests).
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
    // `autoThreads`: the decoder threads FFmpeg's own choice would run.
    static bool PlanMemory(int width, int height, std::int64_t frameBytes, MemoryPlan& plan,
                           bool turned = false, bool intraOnly = false,
                           int autoThreads = FfmpegAutoThreads());
    static int FfmpegAutoThreads();
    // The most threads FFmpeg chooses itself; each holds about two decoded
    // pictures of its own (measured: some 25 MB a thread at 4K).
    static constexpr int kMostAutoThreads = 16;
    static constexpr int kPicturesPerDecoderThread = 2;
    // And the pictures it holds for reference beside them, whatever its
    // threads (measured at 4K with 16 threads: some 5 for H.264, 8 for HEVC).
    static constexpr int kDecoderReferencePictures = 6;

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
    // Valid until the next call. Without `rows`, a picture the read-ahead
    // converted only as scaled (ShownScaled gives it) comes without them:
    // `bits` null until a later Frame call for it with `rows` makes them,
    // on the caller's thread, from the picture as decoded (kept meanwhile).
    const FilmPicture* Frame(int number, bool rows = true);
    // True when pictures are numbered by their stream position.
    bool NumbersByPosition() const { return m_decoder.Index().NumbersByPosition(); }
    // True when pictures are numbered by presentation timestamp (films
    // opened as any container, other than AVI).
    bool NumbersByTimestamp() const { return m_decoder.NumbersByTimestamp(); }
    // The pictures of a film numbered by timestamp (-1 otherwise, and while
    // its table is still read); those numbered so far.
    int PictureCount() const { return NumbersByTimestamp() ? m_decoder.FinalCount() : -1; }
    int WaitForPictureCount() const {
        return NumbersByTimestamp() ? m_decoder.WaitForFinalCount() : -1;
    }
    int KnownPictureCount() const {
        return NumbersByTimestamp() ? static_cast<int>(m_decoder.PictureLimit()) : -1;
    }
    // The numbering came from the container's own index, with no scan.
    bool NumberedFromIndex() const { return m_decoder.NumberedFromIndex(); }
    // Told when a step waits long for the numbering, and when it is over.
    void SetWaitNotice(std::function<void(bool)> notice) {
        m_decoder.SetWaitNotice(std::move(notice));
    }
    // The pictures of the film whatever its numbering: once known (-1 while
    // a table is still read, or when unknown), and numbered so far; the time
    // of picture `number` from the first (-1 unknown).
    int FrameTotal() const { return m_decoder.FinalCount(); }
    int FramesKnown() const { return static_cast<int>(m_decoder.PictureLimit()); }
    double FrameSeconds(int number) const { return m_decoder.PictureSeconds(number); }
    // How stored pictures are turned upright (from the display matrix).
    DisplayTurn Turn() const { return m_decoder.Turn(); }
    // The frame rate of a film numbered by timestamp (constant, rate 0 for
    // other films).
    FrameRateInfo FrameRate() const { return m_decoder.FrameRate(); }
    // Its pictures are numbered in the decoder's output order (its stamps
    // cannot be trusted).
    bool NumbersByOutput() const { return m_decoder.NumbersByOutput(); }

    // Pictures read ahead are also scaled to `at` as they are converted
    // (see ReadAhead::ScaleFor); the shown picture so scaled, or null when
    // it was not (it came from elsewhere, or was scaled to another placement).
    void ScaleFor(const PicturePlacement& at) { m_readAhead.ScaleFor(at); }
    const ScaledPart* ShownScaled(const PicturePlacement& at) {
        return m_shownFromAhead && Showing() ? m_readAhead.ShownScaled(at) : nullptr;
    }
    int ScaleCount() const { return m_readAhead.Scalings(); }

    // Counters for tests and benchmarks, read as they stand (the read-ahead
    // goes on): seeks made, pictures decoded and pictures converted to the
    // drawing layout, on any thread.
    int SeekCount() const { return m_decoder.SeekCount(); }
    int DecodeCount() const { return m_decoder.DecodeCount(); }
    // Bytes read from the file so far (stops a read-ahead under way).
    std::int64_t BytesRead() {
        m_readAhead.Stop();
        return m_decoder.BytesRead();
    }
    int ConversionCount() const { return m_conversions.load() + m_readAhead.Conversions(); }
    // Waits until the read-ahead has nothing left to do (for figures that
    // must not move while they are read).
    void WaitUntilIdle() { m_readAhead.WaitUntilIdle(); }
    const MemoryPlan& Plan() const { return m_plan; }
    MemoryUse Memory();
    // Why a picture asked for could not be shown: a picture as decoded did
    // not fit the memory planned for the size the film declares (the film
    // stops there: only pictures decoded before it are still shown), or a
    // JPEG picture's scans were beyond the work bound (that picture is not
    // shown). Empty while no request failed so.
    std::string StopMessage() const;

private:
    // Whether a picture of this size as stored, whose decoded form takes
    // `frameBytes`, fits the film's plan; on the decoder's thread of turn.
    bool FitsPlan(int storedWidth, int storedHeight, std::int64_t frameBytes);
    // Frame's work.
    const FilmPicture* Serve(int requested);
    // PictureKeeper: pictures leaving the read-ahead unshown.
    void KeepDecoded(int number, AVFrame*& frame) override;
    void KeepConverted(int number, PictureBlock& rows) override;

    // Converts `frame` as picture `number` into the shown buffer.
    const FilmPicture* ShowConverted(const AVFrame* frame, int number);
    // Shows picture `number` from the converted pictures kept; false when
    // it is not kept.
    bool ShowKept(int number);
    // Takes picture `number` from the read-ahead; false when it will not
    // come from there.
    bool TakeFromReadAhead(int number);
    // Lets the read-ahead go on from where the decoder stands.
    void StartReadAhead();
    // Decodes forward until picture `number` is out, caching the last ones.
    FilmDecoder::Outcome DecodeUntil(int number);
    const FilmPicture* Decode(int number);
    void Publish(const PictureBlock& rows, int number);
    // A picture is shown: its rows, or the picture as decoded to make them.
    bool Showing() const { return m_shown.bits != nullptr || m_rowsPending; }
    // Drops the picture kept to make the shown one's rows.
    void ForgetPending();
    // Makes the shown picture's rows from the picture kept; false when they
    // cannot be had (nothing is shown then).
    bool MakePendingRows();

    // All on the caller's thread; the decoder is the read-ahead's while it runs.
    FilmDecoder m_decoder;
    FrameCache m_cache;
    PictureCache m_keptPictures;  // pictures shown before, converted (key frames only)
    BandConverter m_converter;
    PictureBlock m_scratch;  // the caller's picture as stored, before the turn
    AVFrame* m_frame = nullptr;
    FilmPicture m_shown;            // the one picture handed out, in the read-ahead's shown slot
    bool m_shownFromAhead = false;  // m_shown was taken converted from the read-ahead
    // m_shown's rows are not made (its bits null): m_pending is its picture
    // as decoded, a reference of its own (the cache may drop the picture).
    bool m_rowsPending = false;
    AVFrame* m_pending = nullptr;
    int m_forwardRun = 0;           // forward steps in a row served by the read-ahead
    bool m_steppedBack = false;     // the caches have served a step back: their whole budget
    MemoryPlan m_plan;
    // The last picture size found to fit the plan (FitsPlan's own).
    FilmDecoder::Stop m_toldStop = FilmDecoder::Stop::None;  // the first a request met
    int m_fittingWidth = 0;
    int m_fittingHeight = 0;
    std::int64_t m_fittingBytes = 0;
    std::atomic<int> m_conversions{0};        // on the caller's thread
    ReadAhead m_readAhead{m_decoder, *this};  // last: its threads stop first
};
