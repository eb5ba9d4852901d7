// The reader of the film module: the memory plan and the way a request is
// served (the picture shown, the read-ahead, the caches, decoding on, a seek).
#include "image/film_reader.h"

#include <algorithm>
#include <climits>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

#include "base/c_locale.h"
#include "base/picture_budget.h"

namespace {

// Drawing-layout buffers for the shown picture and those read ahead.
constexpr std::int64_t kBufferBudgetBytes = std::int64_t{96} << 20;
// Conversions in parallel bands check themselves once on a scratch picture
// as decoded and a band of rows: not for huge pictures.
constexpr std::int64_t kParallelConversionBytes = std::int64_t{64} << 20;
// The largest decoded picture whose buffers the decoder's pool makes ahead
// (a 4K picture is some 12 MiB).
constexpr std::int64_t kPrefilledFrameBytes = std::int64_t{32} << 20;
// Pictures before the target of a decode that are kept for stepping back.
constexpr int kCacheWindow = 32;
// Until the first step back served from the caches, they keep no more than a
// run of steps back is likely to go over (and never less than a small film's
// worth): each picture they keep is one the decoder's pool cannot hand out
// again, and a fresh buffer costs a forward step far more than a recycled
// one. The first step back they serve opens their whole budget.
constexpr int kKeptBeforeBackStep = kCacheWindow;
constexpr std::int64_t kLeastKeptBeforeBackStep = std::int64_t{32} << 20;

std::int64_t BudgetBeforeBackStep(std::int64_t budget, std::int64_t pictureBytes) {
    return std::min(budget,
                    std::max(kLeastKeptBeforeBackStep, kKeptBeforeBackStep * pictureBytes));
}

}  // namespace

int FilmReader::FfmpegAutoThreads() {
    // FFmpeg's own choice for frame threads: the cores and one, at most 16.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return cores > 1 ? std::min(cores + 1, kMostAutoThreads) : 1;
}

bool FilmReader::PlanMemory(int width, int height, std::int64_t frameBytes, MemoryPlan& plan,
                            bool turned, bool intraOnly, int autoThreads) {
    plan = MemoryPlan{};
    if (width <= 0 || height <= 0)
        return false;
    const int stride = PictureBlock::StrideFor(std::min(width, INT_MAX / 4));
    if (width > INT_MAX / 4 || !FitsPictureBudget(stride, height, 1))
        return false;
    plan.pictureBytes = static_cast<std::int64_t>(stride) * height;
    plan.frameBytes = std::max<std::int64_t>(frameBytes, 1);
    std::int64_t storedBytes = 0;  // a turned picture as stored
    if (turned) {
        const int storedStride = PictureBlock::StrideFor(std::min(height, INT_MAX / 4));
        if (height > INT_MAX / 4 || !FitsPictureBudget(storedStride, width, 1))
            return false;
        storedBytes = std::max<std::int64_t>(plan.pictureBytes,
                                             static_cast<std::int64_t>(storedStride) * width);
    }
    // Pictures ahead only when the buffers for them fit their share; then
    // the decoder's threads, as many as FFmpeg would take when they fit
    // with one picture left for the cache (fewer pictures ahead before fewer
    // threads); the cache gets the rest, less the pictures the decoder holds
    // for reference whatever its threads: where they do not fit (4K and
    // above), the cache keeps one picture.
    const int mostAhead = static_cast<int>(
        std::clamp<std::int64_t>(kBufferBudgetBytes / plan.pictureBytes - 1, 0, kMaxAhead));
    const int wanted = std::clamp(autoThreads, 1, kMostAutoThreads);
    const std::int64_t perThread = kPicturesPerDecoderThread * plan.frameBytes;
    const std::int64_t references = intraOnly ? 0 : kDecoderReferencePictures * plan.frameBytes;
    std::int64_t threads = 1;
    for (int ahead = mostAhead; ahead >= 0; --ahead) {
        plan.ahead = ahead;
        plan.buffers = 1 + ahead;
        // A turned picture is converted first as stored, into a scratch
        // buffer of each converter's own: the caller's, and the converting
        // helper's when pictures are read ahead.
        plan.scratchBytes = turned ? (ahead > 0 ? kConverters : 1) * storedBytes : 0;
        const std::int64_t fixed = plan.buffers * plan.pictureBytes + plan.scratchBytes +
                                   plan.ahead * plan.frameBytes + plan.frameBytes;
        threads = std::clamp<std::int64_t>((kFilmBudgetBytes - fixed) / perThread, 1, wanted);
        if (threads >= wanted || ahead <= std::min(mostAhead, 1))
            break;
    }
    plan.decoderThreads =
        threads >= wanted && wanted == autoThreads ? 0 : static_cast<int>(threads);
    const std::int64_t decoderBytes = threads * perThread;
    const std::int64_t rest = kFilmBudgetBytes - plan.buffers * plan.pictureBytes -
                              plan.scratchBytes - plan.ahead * plan.frameBytes - decoderBytes;
    // A turned film gets no memory beyond the budget for its scratch: with
    // not even one picture left for the cache, it is refused.
    if (turned && rest < plan.frameBytes)
        return false;
    // One picture as decoded is a little larger than its estimate (rows and
    // planes padded): the least cache holds one such.
    const std::int64_t onePicture = plan.frameBytes + plan.frameBytes / 8;
    const std::int64_t forCache =
        rest - references >= onePicture ? rest - references : std::min(rest, onePicture);
    plan.cacheBudget =
        std::clamp<std::int64_t>(forCache, plan.frameBytes, FrameCache::kDefaultBudgetBytes);
    // Pictures that are all key frames are kept converted, in the cache's
    // share, when a window's worth of them fits: the decoded ones then keep
    // only what is in hand (the shown picture and those read ahead).
    if (intraOnly) {
        const std::int64_t inHand = (kMaxAhead + 1) * plan.frameBytes;
        const std::int64_t kept = plan.cacheBudget - inHand;
        if (kept >= kCacheWindow * plan.pictureBytes) {
            plan.pictureCacheBudget = kept;
            plan.cacheBudget = inHand;
        }
    }
    plan.parallelConversion = plan.pictureBytes <= kParallelConversionBytes;
    return true;
}

FilmReader::FilmReader() = default;

FilmReader::~FilmReader() {
    m_readAhead.Stop();  // the decoder and the pictures ahead back here
    av_frame_free(&m_frame);
    av_frame_free(&m_pending);
}

bool FilmReader::Open(const std::string& path, FilmContainers containers) {
    return m_decoder.Open(path, containers);
}

int FilmReader::StreamCount() const {
    return m_decoder.StreamCount();
}

int FilmReader::DeclaredWidth() const {
    return m_decoder.DeclaredWidth();
}

int FilmReader::DeclaredHeight() const {
    return m_decoder.DeclaredHeight();
}

bool FilmReader::PrepareFirstStream() {
    if (StreamCount() < 1 || m_decoder.HasDecoder())
        return false;
    // Sizes declared or probed: the memory plan. A film that declares none
    // is planned as a small one; FFmpeg still refuses pictures larger than
    // the budget, and a buffer is only made for a picture that fits.
    const int w = DeclaredWidth();
    const int h = DeclaredHeight();
    const bool turned = m_decoder.Turn() != DisplayTurn::None;
    const bool intraOnly = m_decoder.IntraOnly();
    const bool declared = w > 0 && h > 0;
    if (!PlanMemory(declared ? w : 640, declared ? h : 480,
                    declared ? m_decoder.DeclaredFrameBytes() : 640 * 480 * 3 / 2, m_plan, turned,
                    intraOnly)) {
        return false;
    }
    // The decoder's pool may make buffers ahead up to what the cache, the
    // pictures read ahead and the decoder's own working set hold; all told
    // it never holds more than the film budget. Pictures of 8K and the like
    // get no buffers ahead: their memory is planned tight.
    const std::int64_t poolAhead =
        m_plan.frameBytes > kPrefilledFrameBytes
            ? 0
            : m_plan.cacheBudget + (m_plan.ahead + 4) * m_plan.frameBytes;
    if (!m_decoder.OpenFirstStream(m_plan.decoderThreads, poolAhead, kFilmBudgetBytes))
        return false;
    m_plan.decoderThreads = m_decoder.DecoderThreads();
    // The plan was made for the declared size: every picture as decoded must
    // still fit it, or the film stops there (a film may declare one size and
    // hold pictures of another).
    m_decoder.SetPictureCheck([this](int width, int height, std::int64_t bytes) {
        return FitsPlan(width, height, bytes);
    });
    m_cache.SetBudget(BudgetBeforeBackStep(m_plan.cacheBudget, m_plan.frameBytes));
    m_keptPictures.SetBudget(BudgetBeforeBackStep(m_plan.pictureCacheBudget, m_plan.pictureBytes));
    if (!m_readAhead.MakeSlots(m_plan.buffers, declared ? w : 0, declared ? h : 0,
                               m_plan.parallelConversion)) {
        return false;
    }
    m_frame = av_frame_alloc();
    if (m_frame == nullptr)
        return false;
    // The first picture's timestamp is what later seeks are placed against.
    if (DecodeUntil(0) != FilmDecoder::Outcome::Found) {
        if (!m_decoder.Index().NumbersByPosition())
            return false;
        // The first chunks give no picture (a film cut before its first key
        // frame): its pictures are counted from the first one decoded.
        m_decoder.CountPictures();
        if (!m_decoder.SeekToKey(-1) || DecodeUntil(0) != FilmDecoder::Outcome::Found)
            return false;  // not one picture to be had
    }
    return true;
}

bool FilmReader::FitsPlan(int storedWidth, int storedHeight, std::int64_t frameBytes) {
    // Called by whichever thread has the decoder's turn, one at a time.
    if (storedWidth == m_fittingWidth && storedHeight == m_fittingHeight &&
        frameBytes <= m_fittingBytes) {
        return true;
    }
    const bool swap = TurnSwapsSides(m_decoder.Turn());
    const int w = swap ? storedHeight : storedWidth;
    const int h = swap ? storedWidth : storedHeight;
    MemoryPlan plan;
    if (!PlanMemory(w, h, frameBytes, plan, m_decoder.Turn() != DisplayTurn::None,
                    m_decoder.IntraOnly())) {
        return false;  // beyond the picture budget
    }
    // The buffers and the decoder's threads were made for the declared
    // size: at this size the plan must still allow as many.
    const int threads = plan.decoderThreads == 0 ? FfmpegAutoThreads() : plan.decoderThreads;
    if (plan.buffers < m_plan.buffers || threads < std::max(m_plan.decoderThreads, 1))
        return false;
    m_fittingWidth = storedWidth;
    m_fittingHeight = storedHeight;
    m_fittingBytes = frameBytes;
    return true;
}

std::string FilmReader::StopMessage() const {
    if (m_toldStop == FilmDecoder::Stop::None)
        return std::string();
    if (m_toldStop == FilmDecoder::Stop::TooMuchWork)
        return "Una imagen JPEG de la pel\u00edcula tiene demasiados barridos para su tama\u00f1o: "
               "no se muestra.";
    const bool swap = TurnSwapsSides(m_decoder.Turn());
    const int w = swap ? m_decoder.StoppedHeight() : m_decoder.StoppedWidth();
    const int h = swap ? m_decoder.StoppedWidth() : m_decoder.StoppedHeight();
    return FormatCLocale(
        "La pel\u00edcula tiene im\u00e1genes de %d x %d p\u00edxeles, mayores de lo que declara "
        "(%d x %d), que no caben en la memoria prevista: la pel\u00edcula se detiene.",
        w, h, DeclaredWidth(), DeclaredHeight());
}

void FilmReader::KeepDecoded(int number, AVFrame*& frame) {
    m_cache.Adopt(number, frame);
}

void FilmReader::KeepConverted(int number, PictureBlock& rows) {
    m_keptPictures.Keep(number, rows);
}

void FilmReader::StartReadAhead() {
    if (m_plan.ahead <= 0 || m_readAhead.Running())
        return;
    // The decoder is the caller's here: where it stands decides.
    const int next = m_decoder.NextNumber();
    const std::int64_t limit = m_decoder.PictureLimit();
    if (next < 0 || m_decoder.AtEnd() ||
        (m_decoder.FrameCount() >= 0 && next >= m_decoder.FrameCount()) ||
        (limit >= 0 && next >= limit)) {
        return;
    }
    m_readAhead.Start(next, std::clamp(m_forwardRun, 1, m_plan.ahead));
}

bool FilmReader::TakeFromReadAhead(int number) {
    const int run = std::min(m_forwardRun + 1, kMaxAhead);
    AVFrame* frame = nullptr;
    bool converted = false;
    const int shown = Showing() ? m_shown.number : -1;
    if (!m_readAhead.Take(number, shown, std::clamp(run, 1, std::max(m_plan.ahead, 1)), frame,
                          converted)) {
        return false;
    }
    m_forwardRun = run;
    if (converted) {
        bool made = false;
        const PictureBlock* rows = m_readAhead.TakenRows(made);
        if (rows == nullptr) {
            m_cache.Adopt(number, frame);
            return false;
        }
        Publish(*rows, number);
        m_shownFromAhead = true;  // and scaled there, when it was
        if (!made) {
            // Scaled only: the rows are made from the picture as decoded
            // when they are asked for.
            if (m_pending == nullptr)
                m_pending = av_frame_alloc();
            if (m_pending == nullptr || av_frame_ref(m_pending, frame) != 0) {
                m_shown = FilmPicture{};
                m_cache.Adopt(number, frame);
                return false;
            }
            // Converted as stored (not turned): the slot may hold nothing yet.
            m_rowsPending = true;
            m_shown.width = frame->width;
            m_shown.height = frame->height;
            m_shown.stride = 0;
            m_shown.bits = nullptr;
        }
        m_cache.Adopt(number, frame);  // kept (by reference) for the way back
        return true;
    }
    // The cache keeps the picture (by reference) for the way back.
    m_cache.Adopt(number, frame);
    // Read ahead but not converted: converted here.
    const AVFrame* cached = m_cache.Find(number);
    return cached != nullptr && ShowConverted(cached, number) != nullptr;
}

void FilmReader::ForgetPending() {
    m_rowsPending = false;
    if (m_pending != nullptr)
        av_frame_unref(m_pending);
}

bool FilmReader::MakePendingRows() {
    const int number = m_shown.number;
    PictureBlock* rows = m_readAhead.ShownRows();
    ++m_conversions;
    const bool made = rows != nullptr && SizeUpright(m_pending, m_decoder.Turn(), *rows) &&
                      ConvertUpright(m_converter, m_pending, m_decoder.Turn(), *rows, m_scratch,
                                     m_plan.parallelConversion);
    const bool fromAhead = m_shownFromAhead;
    if (!made) {
        ForgetPending();
        m_shown = FilmPicture{};
        m_shownFromAhead = false;
        return false;
    }
    Publish(*rows, number);
    m_shownFromAhead = fromAhead;  // its scaled picture stands
    return true;
}

void FilmReader::Publish(const PictureBlock& rows, int number) {
    ForgetPending();
    m_shownFromAhead = false;
    m_shown.number = number;
    m_shown.width = rows.Width();
    m_shown.height = rows.Height();
    m_shown.stride = rows.Stride();
    m_shown.bits = rows.Bits();
}

const FilmPicture* FilmReader::ShowConverted(const AVFrame* frame, int number) {
    // Only rows that were made are kept for the way back.
    const int shown = m_shown.bits != nullptr ? m_shown.number : -1;
    m_shown = FilmPicture{};
    m_shownFromAhead = false;
    ForgetPending();
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0)
        return nullptr;
    PictureBlock* rows = m_readAhead.ShownRows();
    if (rows == nullptr)
        return nullptr;
    m_keptPictures.Keep(shown, *rows);  // the one shown so far, for the way back
    ++m_conversions;
    if (!SizeUpright(frame, m_decoder.Turn(), *rows) ||
        !ConvertUpright(m_converter, frame, m_decoder.Turn(), *rows, m_scratch,
                        m_plan.parallelConversion)) {
        return nullptr;
    }
    Publish(*rows, number);
    return &m_shown;
}

bool FilmReader::ShowKept(int number) {
    if (!m_keptPictures.Contains(number))
        return false;
    PictureBlock* rows = m_readAhead.ShownRows();
    if (rows == nullptr)
        return false;
    // Only rows that were made are kept for the way back.
    const int shown = m_shown.bits != nullptr ? m_shown.number : -1;
    m_shown = FilmPicture{};
    m_shownFromAhead = false;
    ForgetPending();
    // The shown slot and the kept picture trade buffers.
    if (!m_keptPictures.Take(number, *rows, shown))
        return false;
    Publish(*rows, number);
    return true;
}

FilmDecoder::Outcome FilmReader::DecodeUntil(int number) {
    for (;;) {
        int current = -1;
        const FilmDecoder::Outcome outcome = m_decoder.ReceiveNext(number, m_frame, current);
        if (outcome != FilmDecoder::Outcome::Found)
            return outcome;
        if (current > number - kCacheWindow && current <= number)
            m_cache.Store(current, m_frame);
        av_frame_unref(m_frame);
        if (current >= number)
            return current == number ? FilmDecoder::Outcome::Found : FilmDecoder::Outcome::Past;
    }
}

FilmReader::MemoryUse FilmReader::Memory() {
    MemoryUse use;
    m_readAhead.SlotMemory(use.buffers, use.bufferBytes);  // waits for the helpers to rest
    use.cacheBytes = m_cache.Bytes();
    use.cachedPictures = m_cache.Count();
    use.keptBytes = m_keptPictures.Bytes();
    use.keptPictures = m_keptPictures.Count();
    use.queued = m_readAhead.Queued();
    use.decoderThreads = m_plan.decoderThreads;
    return use;
}

const FilmPicture* FilmReader::Frame(int requested, bool rows) {
    const FilmPicture* picture = Serve(requested);
    if (picture != nullptr && rows && m_rowsPending && !MakePendingRows())
        picture = nullptr;
    // A stopped decoder (a picture beyond the plan or the work bound) still
    // leaves what was decoded before it: only a request it fails is told.
    if (picture == nullptr && m_decoder.Stopped() && m_toldStop == FilmDecoder::Stop::None)
        m_toldStop = m_decoder.StopReason();
    return picture;
}

const FilmPicture* FilmReader::Serve(int requested) {
    if (!m_decoder.HasDecoder() || m_frame == nullptr || requested < 0)
        return nullptr;
    const int number = m_decoder.PictureShownAt(requested);
    if (number < 0)
        return nullptr;
    if (Showing() && m_shown.number == number)
        return &m_shown;  // painted again
    const std::int64_t limit = m_decoder.PictureLimit();
    if (limit >= 0 && number >= limit)
        return nullptr;

    // Stepping on: the picture is there, or about to be.
    if (TakeFromReadAhead(number))
        return Showing() ? &m_shown : nullptr;
    m_forwardRun = 0;

    // Stepping back: from the caches, while the read-ahead goes on.
    const bool back = Showing() && number < m_shown.number;
    const bool kept = ShowKept(number);
    const AVFrame* cached = kept ? nullptr : m_cache.Find(number);
    if (kept || cached != nullptr) {
        if (back && !m_steppedBack) {
            // Stepping back is what this film is used for: the caches get
            // their whole budget from here on.
            m_steppedBack = true;
            m_cache.SetBudget(m_plan.cacheBudget);
            m_keptPictures.SetBudget(m_plan.pictureCacheBudget);
        }
        const FilmPicture* picture = kept ? &m_shown : ShowConverted(cached, number);
        if (!m_readAhead.Running() && number == m_decoder.NextNumber() - 1)
            StartReadAhead();  // stepping on from here: keep ahead
        return picture;
    }
    return Decode(number);
}

const FilmPicture* FilmReader::Decode(int number) {
    m_readAhead.Stop();
    if (const AVFrame* cached = m_cache.Find(number))
        return ShowConverted(cached, number);  // it was read ahead after all
    if (m_decoder.FrameCount() >= 0 && number >= m_decoder.FrameCount())
        return nullptr;

    // Go on from where the decoder stands when the target is ahead and no
    // nearer key frame lies between; otherwise seek to the key frame before.
    // Past a picture refused for its work, a seek starts again beyond it.
    bool forward = !m_decoder.Stopped() && m_decoder.DecodeForward(number);
    int seekKey = m_decoder.KeyAtOrBefore(number);
    for (;;) {
        if (!forward && !m_decoder.SeekToKey(seekKey)) {
            if (seekKey <= 0)
                return nullptr;
            seekKey = -1;
            continue;
        }
        forward = false;
        const FilmDecoder::Outcome outcome = DecodeUntil(number);
        if (outcome == FilmDecoder::Outcome::Found) {
            const AVFrame* decoded = m_cache.Find(number);
            if (decoded == nullptr)
                return nullptr;
            StartReadAhead();  // decodes the next pictures while this one converts
            return ShowConverted(decoded, number);
        }
        if (outcome == FilmDecoder::Outcome::Missing)
            return nullptr;
        // Landed past the target (or could not place the first picture).
        if (m_decoder.FromStart())
            return nullptr;
        seekKey = seekKey > 0 ? seekKey - 1 : -1;
    }
}
