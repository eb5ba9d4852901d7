// The read-ahead of the film reader: while the user looks at picture N, one
// helper thread decodes the next pictures (FFmpeg's own threads under it),
// another converts them into drawing-layout buffers (slots), scaling each
// band as the view shows it while its rows are fresh, and a third scales
// what was converted unscaled or for another placement, so that a step forward
// takes a picture that is already there, ready to draw. The decoder is the
// decoding helper's between Start and Stop and the caller's otherwise.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "image/band_converter.h"
#include "image/display_rotation.h"
#include "image/picture_scaler.h"

class FilmDecoder;
struct AVFrame;

// Where pictures leaving the read-ahead unshown go (the back-step caches).
// Called on the caller's thread.
class PictureKeeper {
public:
    virtual void KeepDecoded(int number, AVFrame*& frame) = 0;  // takes the frame over
    virtual void KeepConverted(int number, PictureBlock& rows) = 0;

protected:
    ~PictureKeeper() = default;
};

// Sizes `rows` for `frame` turned by `turn`; false when it cannot be had.
bool SizeUpright(const AVFrame* frame, DisplayTurn turn, PictureBlock& rows);

class ReadAhead {
public:
    ReadAhead(FilmDecoder& decoder, PictureKeeper& keeper);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Before the first Start: `buffers` slots (the shown one and those
    // ahead) for pictures of width x height; when both are known the first
    // two are made now, the others when first converted into.
    bool MakeSlots(int buffers, int width, int height, bool parallelConversion);

    // ---- the caller's thread ----
    bool Running();
    // Lets the helpers read ahead from picture `next` (where the decoder
    // stands), keeping `depth` pictures ready; false when no thread can be had.
    bool Start(int next, int depth);
    // Takes the decoder back: what was read ahead goes to the keeper.
    void Stop();
    // Picture `number` from the read-ahead, waiting when the helpers are
    // about to put it out; pictures stepped over go to the keeper. On
    // success the decoded frame moves to `frame` and, when it was
    // converted, its slot becomes the shown one (`converted` true; the
    // picture shown before, `shown`, goes to the keeper unless it is -1).
    // `depth` is what is wanted ahead from now on.
    bool Take(int number, int shown, int depth, AVFrame*& frame, bool& converted);
    // The shown slot's rows (made a slot first), for the caller to write:
    // from now on they count as made. Null when none is to be had.
    PictureBlock* ShownRows();
    // The rows of the slot Take made the shown one, and whether they were
    // made: a picture converted only as scaled (see ScaleFor) has none, its
    // rows are left for the caller to make when they are needed.
    PictureBlock* TakenRows(bool& made);
    // Waits until the helpers have nothing left to do.
    void WaitUntilIdle();
    int Queued();
    // Pictures converted by the converting helper.
    int Conversions() const { return m_conversions.load(); }

    // Pictures converted from now on are also scaled to `at`, band by band
    // as they are converted or by the scaling helper after (none when `at`
    // has no scale: the view draws the rows as they are; none either when
    // the scaled pictures of all slots could take more than kScaledBytes, a
    // client area beyond some 4K screens). Below 1x, pictures shown as
    // stored are only scaled where that gives the same bytes (see
    // BandConverter::ConvertScaled): their slot's rows are not made.
    static constexpr std::int64_t kScaledBytes = std::int64_t{64} << 20;
    void ScaleFor(const PicturePlacement& at);
    // The shown slot's rows scaled to `at`; null when they were not (the
    // slot's rows are the ones Take last put there).
    const ScaledPart* ShownScaled(const PicturePlacement& at);
    // Pictures scaled ahead, as they were converted or after.
    int Scalings() const { return m_scalings.load(); }
    // The picture a Take is waiting for, or -1 (tests).
    int Awaited();
    // Called on a helper before it converts or scales picture `number`
    // (tests: it may hold the helper there); set before the first Start.
    enum class Work { Conversion, Scaling };
    void SetBeforeWork(std::function<void(Work, int)> hook) { m_beforeWork = std::move(hook); }
    // The slots' buffers allocated, and their bytes (once the helpers rest).
    void SlotMemory(int& buffers, std::int64_t& bytes);

private:
    enum class SlotState { Free, Shown, Converting, Queued };
    struct Slot {
        PictureBlock rows;
        SlotState state = SlotState::Free;
        // `rows` scaled to `scaledAt`, when `scaledValid`; written by the
        // scaling helper while its picture is `scaling`, else like `rows`.
        ScaledPart scaled;
        PicturePlacement scaledAt{};
        bool scaledValid = false;
        // False when the picture was converted only as scaled: `rows` hold
        // nothing of it (and may not be allocated).
        bool rowsMade = true;
    };
    enum class AheadState { Decoded, Converting, Ready };
    struct AheadPicture {
        int number = -1;
        AVFrame* frame = nullptr;
        int slot = -1;  // -1: not converted
        AheadState state = AheadState::Decoded;
        bool scaling = false;  // Ready, its slot being scaled
    };

    // Under m_mutex.
    bool DecoderHasWork() const;
    AheadPicture* PictureToConvert();
    bool Idle();
    int FreeSlot() const;
    // Gives picture `p` (out of the queue) to the keeper; under m_mutex.
    void Hand(AheadPicture& p);
    // The helpers that have work now (under m_mutex), woken by Wake.
    struct Wakes {
        bool decoder = false;
        bool converter = false;
        bool scaler = false;
    };
    Wakes WorkNow();
    void Wake(const Wakes& wakes);

    void DecoderLoop();    // the decoding helper
    void ConverterLoop();  // the converting helper
    void ScalerLoop();     // the scaling helper
    // The next picture the scaling helper takes, or null; under m_mutex.
    AheadPicture* PictureToScale();
    bool ScalingUnderWay() const;

    FilmDecoder& m_decoder;
    PictureKeeper& m_keeper;
    bool m_parallelConversion = true;

    // ---- under m_mutex, on any thread ----
    // A slot's rows belong to whoever its state names: the converting helper
    // writes only a slot in state Converting, the caller only the Shown one.
    // A queued picture being converted stays in the queue until it is Ready.
    std::mutex m_mutex;
    // One to each helper (each has one waiter: it alone is woken, and only
    // when it has work), and one to the caller.
    std::condition_variable m_decodeWake;   // to the decoding helper: work, or quit
    std::condition_variable m_convertWake;  // to the converting helper
    std::condition_variable m_scaleWake;    // to the scaling helper
    std::condition_variable m_done;         // from the helpers: a picture, or idle
    std::deque<AheadPicture> m_queue;  // in picture order
    std::vector<Slot> m_slots;         // sized by MakeSlots, never resized after
    int m_depth = 0;                   // pictures wanted ahead
    int m_nextNumber = -1;             // number of the decoding helper's next picture
    // The picture a Take waits for (-1: none): those before it are handed
    // on as they are, neither converted nor scaled first.
    int m_awaited = -1;
    bool m_enabled = false;            // the decoding helper may use the decoder
    bool m_busy = false;               // it is using the decoder now
    bool m_ended = false;              // the decoder has given its last picture
    bool m_behind = false;             // the user stepped past it: it rests
    bool m_quit = false;

    // ---- the caller's thread ----
    int m_shownSlot = -1;
    std::thread m_decoding;  // both started with the first Start
    std::thread m_converting;
    std::thread m_scaling;

    // ---- the converting helper's ----
    BandConverter m_converter;
    PictureBlock m_scratch;  // its picture as stored, before the turn
    PictureScaler m_bandScaler{1};  // scales on the converter's threads

    // ---- under m_mutex: where pictures are scaled to (scale 0: nowhere) ----
    PicturePlacement m_placement{0.0, 0.0, 0.0, Rect{}};

    // ---- the scaling helper's ----
    // As many bands as the conversion: with steps back to back, a picture
    // must be scaled as fast as the next one is converted.
    PictureScaler m_scaler{PictureScaler::kMostBands};

    std::function<void(Work, int)> m_beforeWork;

    std::atomic<int> m_conversions{0};
    std::atomic<int> m_scalings{0};
};
