// The reader of the film module: the memory plan, the read-ahead on two
// helper threads (decode, convert) and the way a request is served (the
// picture shown, the read-ahead, the cache, decoding forward, a seek).
#include "image/film_reader.h"

#include <algorithm>
#include <climits>
#include <system_error>

extern "C" {
#include <libavutil/frame.h>
}

#include "base/picture_budget.h"

namespace {

// Drawing-layout buffers for the shown picture and those read ahead.
constexpr std::int64_t kBufferBudgetBytes = std::int64_t{96} << 20;
// The decoder's threads each hold a picture or two of their own.
constexpr std::int64_t kDecoderBudgetBytes = std::int64_t{128} << 20;
constexpr int kAutoThreadsFrom = 17;  // FFmpeg's own choice is at most 16
// Conversions in parallel bands check themselves once on two scratch buffers
// of the picture's size: not for huge pictures.
constexpr std::int64_t kParallelConversionBytes = std::int64_t{64} << 20;
// The largest decoded picture whose buffers the decoder's pool makes ahead
// (a 4K picture is some 12 MiB).
constexpr std::int64_t kPrefilledFrameBytes = std::int64_t{32} << 20;
// Pictures before the target of a decode that are kept for stepping back.
constexpr int kCacheWindow = 32;

}  // namespace

bool FilmReader::PlanMemory(int width, int height, std::int64_t frameBytes, MemoryPlan& plan,
                            bool turned, bool intraOnly) {
    plan = MemoryPlan{};
    if (width <= 0 || height <= 0)
        return false;
    const int stride = PictureBlock::StrideFor(std::min(width, INT_MAX / 4));
    if (width > INT_MAX / 4 || !FitsPictureBudget(stride, height, 1))
        return false;
    plan.pictureBytes = static_cast<std::int64_t>(stride) * height;
    plan.frameBytes = std::max<std::int64_t>(frameBytes, 1);
    // Pictures ahead only when the buffers for them fit their share.
    plan.ahead = static_cast<int>(
        std::clamp<std::int64_t>(kBufferBudgetBytes / plan.pictureBytes - 1, 0, kMaxAhead));
    plan.buffers = 1 + plan.ahead;
    // A turned picture is converted first as stored, into a scratch buffer
    // of each converter's own: the caller's, and the converting helper's
    // when pictures are read ahead.
    if (turned) {
        const int storedStride = PictureBlock::StrideFor(std::min(height, INT_MAX / 4));
        if (height > INT_MAX / 4 || !FitsPictureBudget(storedStride, width, 1))
            return false;
        const int converters = plan.ahead > 0 ? kConverters : 1;
        plan.scratchBytes =
            converters * std::max<std::int64_t>(plan.pictureBytes,
                                                static_cast<std::int64_t>(storedStride) * width);
    }
    const std::int64_t threads = kDecoderBudgetBytes / (2 * plan.frameBytes);
    plan.decoderThreads =
        threads >= kAutoThreadsFrom ? 0 : static_cast<int>(std::max<std::int64_t>(threads, 1));
    const std::int64_t decoderBytes =
        (plan.decoderThreads == 0 ? kAutoThreadsFrom - 1 : plan.decoderThreads) * 2 *
        plan.frameBytes;
    const std::int64_t rest = kFilmBudgetBytes - plan.buffers * plan.pictureBytes -
                              plan.scratchBytes - plan.ahead * plan.frameBytes - decoderBytes;
    // A turned film gets no memory beyond the budget for its scratch: with
    // not even one picture left for the cache, it is refused.
    if (turned && rest < plan.frameBytes)
        return false;
    plan.cacheBudget =
        std::clamp<std::int64_t>(rest, plan.frameBytes, FrameCache::kDefaultBudgetBytes);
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shared.quit = true;
    }
    m_wake.notify_all();
    if (m_helper.joinable())
        m_helper.join();
    if (m_converterThread.joinable())
        m_converterThread.join();
    for (AheadPicture& p : m_shared.queue)
        av_frame_free(&p.frame);
    av_frame_free(&m_frame);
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
    if (w > 0 && h > 0) {
        if (!PlanMemory(w, h, m_decoder.DeclaredFrameBytes(), m_plan, turned, intraOnly))
            return false;
    } else {
        PlanMemory(640, 480, 640 * 480 * 3 / 2, m_plan, turned, intraOnly);
    }
    // The decoder's pool may make buffers ahead up to what the cache, the
    // pictures read ahead and the decoder's own working set hold; all told
    // it never holds more than the film budget (a film whose pictures are
    // larger than it declares gets no more memory for that).
    // Pictures of 8K and the like get no buffers ahead: their memory is
    // planned tight.
    const std::int64_t poolAhead =
        m_plan.frameBytes > kPrefilledFrameBytes
            ? 0
            : m_plan.cacheBudget + (m_plan.ahead + 4) * m_plan.frameBytes;
    if (!m_decoder.OpenFirstStream(m_plan.decoderThreads, poolAhead, kFilmBudgetBytes))
        return false;
    m_plan.decoderThreads = m_decoder.DecoderThreads();
    m_cache.SetBudget(m_plan.cacheBudget);
    m_pictures.SetBudget(m_plan.pictureCacheBudget);
    m_slots.resize(static_cast<std::size_t>(m_plan.buffers));
    // The buffers in the drawing layout are made now, whole and touched, so
    // that no step waits for their memory.
    if (w > 0 && h > 0) {
        for (Slot& slot : m_slots) {
            if (!slot.rows.Allocate(w, h))
                return false;
        }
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
        m_decoder.SeekToKey(-1);
        if (DecodeUntil(0) != FilmDecoder::Outcome::Found)
            return false;  // not one picture to be had
    }
    return true;
}

// ---- the helper threads ----

bool FilmReader::HelperHasWork() const {
    return m_shared.enabled && !m_shared.ended &&
           static_cast<int>(m_shared.queue.size()) < m_shared.depth;
}

FilmReader::AheadPicture* FilmReader::PictureToConvert() {
    if (!m_shared.enabled || FreeSlot() < 0)
        return nullptr;
    for (AheadPicture& p : m_shared.queue) {
        if (p.state == AheadState::Decoded)
            return &p;
    }
    return nullptr;
}

bool FilmReader::Idle() {
    if (m_shared.busy || HelperHasWork() || PictureToConvert() != nullptr)
        return false;
    for (const AheadPicture& p : m_shared.queue) {
        if (p.state == AheadState::Converting)
            return false;
    }
    return true;
}

int FilmReader::FreeSlot() const {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].state == SlotState::Free)
            return static_cast<int>(i);
    }
    return -1;
}

void FilmReader::HelperLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_shared.quit || HelperHasWork(); });
        if (m_shared.quit)
            return;
        m_shared.busy = true;
        m_decoder.HandTo(std::this_thread::get_id());
        lock.unlock();

        // The decoder is the helper's until busy is cleared.
        AVFrame* frame = av_frame_alloc();
        int number = -1;
        const bool found = frame != nullptr && m_decoder.ReceiveNext(INT_MAX, frame, number) ==
                                                   FilmDecoder::Outcome::Found;
        const int next = m_decoder.NextNumber();

        lock.lock();
        m_shared.busy = false;
        m_shared.nextNumber = next;
        if (found) {
            m_shared.queue.push_back(AheadPicture{number, frame, -1, AheadState::Decoded});
        } else {
            av_frame_free(&frame);
            m_shared.ended = true;
        }
        m_wake.notify_all();  // the converting helper has a picture
        m_done.notify_all();
    }
}

void FilmReader::ConverterLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        AheadPicture* picture = nullptr;
        m_wake.wait(lock, [&] {
            picture = m_shared.quit ? nullptr : PictureToConvert();
            return m_shared.quit || picture != nullptr;
        });
        if (m_shared.quit)
            return;
        const int slot = FreeSlot();
        m_slots[slot].state = SlotState::Converting;
        picture->slot = slot;
        picture->state = AheadState::Converting;
        const int number = picture->number;
        const AVFrame* frame = picture->frame;
        lock.unlock();

        // The slot and the frame stay as they are until the state changes:
        // nobody else removes a picture being converted.
        PictureBlock& rows = m_slots[slot].rows;
        const bool converted = SizeUpright(frame, rows) &&
                               ConvertUpright(m_aheadConverter, frame, m_decoder.Turn(), rows,
                                              m_aheadScratch, m_plan.parallelConversion);
        ++m_conversions;

        lock.lock();
        for (AheadPicture& p : m_shared.queue) {
            if (p.number != number || p.state != AheadState::Converting)
                continue;
            p.state = AheadState::Ready;
            if (converted) {
                m_slots[slot].state = SlotState::Queued;
            } else {
                p.slot = -1;  // the caller converts it itself, or gives nothing
                m_slots[slot].state = SlotState::Free;
            }
        }
        m_done.notify_all();
    }
}

// ---- the caller's thread ----

void FilmReader::StartReadAhead() {
    if (m_plan.ahead <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shared.enabled)
            return;  // reading ahead already
    }
    // The decoder is the caller's here: where it stands decides.
    const int next = m_decoder.NextNumber();
    const std::int64_t limit = m_decoder.PictureLimit();
    if (next < 0 || m_decoder.AtEnd() ||
        (m_decoder.FrameCount() >= 0 && next >= m_decoder.FrameCount()) ||
        (limit >= 0 && next >= limit)) {
        return;
    }
    if (!m_helper.joinable() || !m_converterThread.joinable()) {
        try {
            if (!m_helper.joinable())
                m_helper = std::thread([this] { HelperLoop(); });
            if (!m_converterThread.joinable())
                m_converterThread = std::thread([this] { ConverterLoop(); });
        } catch (const std::system_error&) {
            // No thread to be had: every step decodes by itself (a helper
            // that did start only ever sees read-ahead disabled).
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shared.enabled = true;
        m_shared.ended = false;
        m_shared.nextNumber = next;
        m_shared.depth = std::clamp(m_forwardRun, 1, m_plan.ahead);
    }
    m_wake.notify_all();  // both helpers: the decoding one and the converting one
}

void FilmReader::StopReadAhead() {
    std::deque<AheadPicture> taken;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_shared.enabled = false;
        // The decoding helper done with the decoder, the converting one
        // with its picture (it takes up no further one once read-ahead stops:
        // what is left unconverted goes to the cache).
        m_done.wait(lock, [this] {
            if (m_shared.busy)
                return false;
            for (const AheadPicture& p : m_shared.queue) {
                if (p.state == AheadState::Converting)
                    return false;
            }
            return true;
        });
        m_decoder.HandTo(std::this_thread::get_id());
        taken.swap(m_shared.queue);
        for (const AheadPicture& p : taken) {
            if (p.slot >= 0) {
                m_pictures.Keep(p.number, m_slots[p.slot].rows);
                m_slots[p.slot].state = SlotState::Free;
            }
        }
    }
    // Decoded is decoded: what was read ahead is kept for the way back.
    for (AheadPicture& p : taken)
        m_cache.Adopt(p.number, p.frame);
}

bool FilmReader::TakeFromReadAhead(int number) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        auto& queue = m_shared.queue;
        // Pictures stepped over go to the cache (one being converted first
        // becomes ready).
        bool wait = false;
        while (!queue.empty() && queue.front().number < number) {
            AheadPicture& front = queue.front();
            if (front.state == AheadState::Converting) {
                wait = true;
                break;
            }
            if (front.slot >= 0) {
                m_pictures.Keep(front.number, m_slots[front.slot].rows);
                m_slots[front.slot].state = SlotState::Free;
            }
            m_cache.Adopt(front.number, front.frame);
            queue.pop_front();
        }
        if (!wait && !queue.empty()) {
            AheadPicture& front = queue.front();
            if (front.number != number)
                return false;
            // Wait while it is converted, or about to be.
            wait = front.state == AheadState::Converting ||
                   (front.state == AheadState::Decoded && PictureToConvert() == &front);
            if (!wait) {
                AheadPicture p = front;
                queue.pop_front();
                m_forwardRun = std::min(m_forwardRun + 1, kMaxAhead);
                m_shared.depth = std::clamp(m_forwardRun, 1, m_plan.ahead);
                if (p.slot >= 0) {
                    if (m_shownSlot >= 0) {
                        // The picture shown so far is kept for the way back;
                        // its slot gets a buffer given up by the cache.
                        if (m_picture.bits != nullptr)
                            m_pictures.Keep(m_picture.number, m_slots[m_shownSlot].rows);
                        m_slots[m_shownSlot].state = SlotState::Free;
                    }
                    m_slots[p.slot].state = SlotState::Shown;
                    m_shownSlot = p.slot;
                }
                lock.unlock();
                m_wake.notify_all();  // room in the queue and a free slot: read on
                const int slot = p.slot;
                // The cache keeps the picture (by reference) for the way back.
                m_cache.Adopt(number, p.frame);
                if (slot >= 0) {
                    Publish(slot, number);
                    return true;
                }
                // Read ahead but not converted: converted here.
                const AVFrame* cached = m_cache.Find(number);
                return cached != nullptr && ShowConverted(cached, number) != nullptr;
            }
        }
        if (!wait) {
            // Nothing there yet: wait when the decoding helper is about to
            // put it out.
            wait = m_shared.enabled && !m_shared.ended && (m_shared.busy || HelperHasWork()) &&
                   m_shared.nextNumber >= 0 && number >= m_shared.nextNumber &&
                   number - m_shared.nextNumber < std::max(m_shared.depth, 1);
        }
        if (!wait)
            return false;
        // A slot freed above is work for the converting helper: wake it
        // before waiting for what it makes.
        m_wake.notify_all();
        m_done.wait(lock);
    }
}

bool FilmReader::SizeUpright(const AVFrame* frame, PictureBlock& rows) const {
    const bool swap = TurnSwapsSides(m_decoder.Turn());
    const int w = swap ? frame->height : frame->width;
    const int h = swap ? frame->width : frame->height;
    if (rows.Bits() != nullptr && rows.Width() == w && rows.Height() == h)
        return true;
    return w > 0 && h > 0 && w <= INT_MAX / 4 &&
           FitsPictureBudget(PictureBlock::StrideFor(w), h, 1) && rows.Allocate(w, h);
}

void FilmReader::Publish(int slot, int number) {
    const PictureBlock& rows = m_slots[slot].rows;
    m_picture.number = number;
    m_picture.width = rows.Width();
    m_picture.height = rows.Height();
    m_picture.stride = rows.Stride();
    m_picture.bits = rows.Bits();
}

bool FilmReader::HoldShownSlot() {
    if (m_shownSlot >= 0)
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shownSlot = FreeSlot();  // there is always one: the helper holds at most `ahead`
    if (m_shownSlot < 0)
        return false;
    m_slots[m_shownSlot].state = SlotState::Shown;
    return true;
}

const FilmPicture* FilmReader::ShowConverted(const AVFrame* frame, int number) {
    const int shown = m_picture.bits != nullptr ? m_picture.number : -1;
    m_picture = FilmPicture{};
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0 || !HoldShownSlot())
        return nullptr;
    PictureBlock& rows = m_slots[m_shownSlot].rows;
    m_pictures.Keep(shown, rows);  // the one shown so far, for the way back
    ++m_conversions;
    if (!SizeUpright(frame, rows) || !ConvertUpright(m_converter, frame, m_decoder.Turn(), rows,
                                                     m_scratch, m_plan.parallelConversion)) {
        return nullptr;
    }
    Publish(m_shownSlot, number);
    return &m_picture;
}

bool FilmReader::ShowKept(int number) {
    if (!m_pictures.Contains(number) || !HoldShownSlot())
        return false;
    const int shown = m_picture.bits != nullptr ? m_picture.number : -1;
    m_picture = FilmPicture{};
    // The shown slot and the kept picture trade buffers.
    if (!m_pictures.Take(number, m_slots[m_shownSlot].rows, shown))
        return false;
    Publish(m_shownSlot, number);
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

int FilmReader::SeekCount() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return Idle(); });
    return m_decoder.SeekCount();
}

int FilmReader::DecodeCount() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return Idle(); });
    return m_decoder.DecodeCount();
}

int FilmReader::ConversionCount() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return Idle(); });
    return m_conversions.load();
}

FilmReader::MemoryUse FilmReader::Memory() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return Idle(); });
    MemoryUse use;
    use.cacheBytes = m_cache.Bytes();
    use.cachedPictures = m_cache.Count();
    use.keptBytes = m_pictures.Bytes();
    use.keptPictures = m_pictures.Count();
    for (const Slot& s : m_slots) {
        if (s.rows.Bits() != nullptr) {
            ++use.buffers;
            use.bufferBytes += static_cast<std::int64_t>(s.rows.Stride()) * s.rows.Height();
        }
    }
    use.queued = static_cast<int>(m_shared.queue.size());
    use.decoderThreads = m_plan.decoderThreads;
    return use;
}

const FilmPicture* FilmReader::Frame(int requested) {
    if (!m_decoder.HasDecoder() || m_frame == nullptr || requested < 0)
        return nullptr;
    const int number = m_decoder.PictureShownAt(requested);
    if (number < 0)
        return nullptr;
    if (m_picture.bits && m_picture.number == number)
        return &m_picture;  // painted again
    const std::int64_t limit = m_decoder.PictureLimit();
    if (limit >= 0 && number >= limit)
        return nullptr;

    // Stepping on: the picture is there, or about to be.
    if (TakeFromReadAhead(number))
        return m_picture.bits ? &m_picture : nullptr;
    m_forwardRun = 0;

    // Stepping back: from the cache, while the read-ahead goes on.
    const bool kept = ShowKept(number);
    const AVFrame* cached = kept ? nullptr : m_cache.Find(number);
    if (kept || cached != nullptr) {
        const FilmPicture* picture = kept ? &m_picture : ShowConverted(cached, number);
        bool idle = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            idle = !m_shared.enabled;
        }
        if (idle && number == m_decoder.NextNumber() - 1)
            StartReadAhead();  // stepping on from here: keep ahead
        return picture;
    }
    return Decode(number);
}

const FilmPicture* FilmReader::Decode(int number) {
    StopReadAhead();
    if (const AVFrame* cached = m_cache.Find(number))
        return ShowConverted(cached, number);  // it was read ahead after all
    if (m_decoder.FrameCount() >= 0 && number >= m_decoder.FrameCount())
        return nullptr;

    // Go on from where the decoder stands when the target is ahead and no
    // nearer key frame lies between; otherwise seek to the key frame before.
    bool forward = m_decoder.DecodeForward(number);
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
