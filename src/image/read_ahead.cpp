#include "image/read_ahead.h"

#include <algorithm>
#include <climits>
#include <system_error>

extern "C" {
#include <libavutil/frame.h>
}

#include "base/picture_budget.h"
#include "image/film_decoder.h"

namespace {

// Slots made with the film: the shown one and the next.
constexpr std::size_t kSlotsMadeAtOnce = 2;

}  // namespace

bool SizeUpright(const AVFrame* frame, DisplayTurn turn, PictureBlock& rows) {
    const bool swap = TurnSwapsSides(turn);
    const int w = swap ? frame->height : frame->width;
    const int h = swap ? frame->width : frame->height;
    if (rows.Bits() != nullptr && rows.Width() == w && rows.Height() == h)
        return true;
    return w > 0 && h > 0 && w <= INT_MAX / 4 &&
           FitsPictureBudget(PictureBlock::StrideFor(w), h, 1) && rows.Allocate(w, h);
}

ReadAhead::ReadAhead(FilmDecoder& decoder, PictureKeeper& keeper)
    : m_decoder(decoder), m_keeper(keeper) {
    // A step right after the film opened does not wait for the check of
    // scaling in bands: those pictures are made the other way meanwhile.
    m_converter.CheckScaledAside(true);
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    Wake(Wakes{true, true, true});
    if (m_decoding.joinable())
        m_decoding.join();
    if (m_converting.joinable())
        m_converting.join();
    if (m_scaling.joinable())
        m_scaling.join();
    for (AheadPicture& p : m_queue)
        av_frame_free(&p.frame);
}

bool ReadAhead::MakeSlots(int buffers, int width, int height, bool parallelConversion,
                          bool rowsKept) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parallelConversion = parallelConversion;
    m_rowsKept = rowsKept;
    m_slots.resize(static_cast<std::size_t>(std::max(buffers, 1)));
    // The shown one and the first one ahead are made now, so that neither
    // the first picture nor the first step waits for their memory; the
    // others only once the read-ahead goes deeper and converts into them,
    // on its helper, ahead of the steps that show them (a film only opened
    // touches no more than it uses).
    if (width > 0 && height > 0) {
        for (std::size_t i = 0; i < std::min(m_slots.size(), kSlotsMadeAtOnce); ++i) {
            if (!m_slots[i].rows.Allocate(width, height))
                return false;
        }
    }
    return true;
}

// ---- under m_mutex ----

bool ReadAhead::DecoderHasWork() const {
    return m_enabled && !m_ended && !m_behind && static_cast<int>(m_queue.size()) < m_depth;
}

ReadAhead::AheadPicture* ReadAhead::PictureToConvert() {
    if (!m_enabled || FreeSlot() < 0)
        return nullptr;
    for (AheadPicture& p : m_queue) {
        if (p.state == AheadState::Decoded && p.number >= m_awaited)
            return &p;
    }
    return nullptr;
}

bool ReadAhead::Idle() {
    if (m_busy || DecoderHasWork() || PictureToConvert() != nullptr ||
        PictureToScale() != nullptr || ScalingUnderWay())
        return false;
    return std::none_of(m_queue.begin(), m_queue.end(),
                        [](const AheadPicture& p) { return p.state == AheadState::Converting; });
}

int ReadAhead::FreeSlot() const {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].state == SlotState::Free)
            return static_cast<int>(i);
    }
    return -1;
}

ReadAhead::Wakes ReadAhead::WorkNow() {
    return Wakes{DecoderHasWork(), PictureToConvert() != nullptr, PictureToScale() != nullptr};
}

void ReadAhead::Wake(const Wakes& wakes) {
    if (wakes.decoder)
        m_decodeWake.notify_one();
    if (wakes.converter)
        m_convertWake.notify_one();
    if (wakes.scaler)
        m_scaleWake.notify_one();
}

void ReadAhead::Hand(AheadPicture& p) {
    if (p.slot >= 0) {
        if (m_slots[p.slot].rowsMade)
            m_keeper.KeepConverted(p.number, m_slots[p.slot].rows);
        m_slots[p.slot].state = SlotState::Free;
        m_slots[p.slot].scaledValid = false;
        p.slot = -1;
    }
    m_keeper.KeepDecoded(p.number, p.frame);
}

// ---- the helpers ----

namespace {

// Scales a picture to a placement band by band as the converter makes it.
class ScaledAsConverted final : public ConvertedBands {
public:
    ScaledAsConverted(PictureScaler& scaler, const PictureBlock& rows, const PicturePlacement& at,
                      ScaledPart& part)
        : m_scaler(scaler),
          m_rows{rows.Bits(), rows.Width(), rows.Height(), rows.Stride(), 0},
          m_at(at),
          m_part(part) {}
    void Cut(const std::vector<int>& tops, int lanes) override {
        m_begun = m_scaler.BeginBands(m_rows, m_at, m_part, tops, lanes);
    }
    void Made(int band, int lane) override {
        if (m_begun)
            m_scaler.BandMade(m_rows, m_part, band, lane);
    }
    // The picture was scaled whole (once converted).
    bool Scaled() const { return m_begun; }

private:
    PictureScaler& m_scaler;
    PictureRows m_rows;
    PicturePlacement m_at;
    ScaledPart& m_part;
    bool m_begun = false;
};

}  // namespace

void ReadAhead::DecoderLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_decodeWake.wait(lock, [this] { return m_quit || DecoderHasWork(); });
        if (m_quit)
            return;
        m_busy = true;
        m_decoder.HandTo(std::this_thread::get_id());
        lock.unlock();

        // The decoder is this thread's until m_busy is cleared.
        AVFrame* frame = av_frame_alloc();
        int number = -1;
        const bool found = frame != nullptr && m_decoder.ReceiveNext(INT_MAX, frame, number) ==
                                                   FilmDecoder::Outcome::Found;
        const int next = m_decoder.NextNumber();

        lock.lock();
        m_busy = false;
        m_nextNumber = next;
        if (found) {
            m_queue.push_back(AheadPicture{number, frame, -1, AheadState::Decoded});
        } else {
            av_frame_free(&frame);
            m_ended = true;
        }
        // The converting helper has a picture; the caller may wait for it.
        const bool convert = PictureToConvert() != nullptr;
        lock.unlock();
        Wake(Wakes{false, convert, false});
        m_done.notify_one();
        lock.lock();
    }
}

void ReadAhead::ConverterLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        AheadPicture* picture = nullptr;
        m_convertWake.wait(lock, [&] {
            picture = m_quit ? nullptr : PictureToConvert();
            return m_quit || picture != nullptr;
        });
        if (m_quit)
            return;
        const int slot = FreeSlot();
        m_slots[slot].state = SlotState::Converting;
        m_slots[slot].scaledValid = false;
        picture->slot = slot;
        picture->state = AheadState::Converting;
        const int number = picture->number;
        const AVFrame* frame = picture->frame;
        const bool parallel = m_parallelConversion;
        const bool rowsKept = m_rowsKept;
        const PicturePlacement at = m_placement;
        lock.unlock();
        if (m_beforeWork)
            m_beforeWork(Work::Conversion, number);

        // The slot and the frame stay as they are until the state changes:
        // nobody else removes a picture being converted. Where the view
        // scales its pictures, each band is scaled as it is converted, while
        // its rows are in the converting thread's cache; a picture converted
        // whole is left to the scaling helper.
        PictureBlock& rows = m_slots[slot].rows;
        const DisplayTurn turn = m_decoder.Turn();
        // Scaled down as stored: converted a band at a time into the
        // converter's scratch and scaled from there, its rows not made.
        const bool onlyScaled =
            turn == DisplayTurn::None && parallel && !rowsKept &&
            m_converter.ConvertScaled(frame, m_bandScaler, at, m_slots[slot].scaled);
        bool converted = onlyScaled;
        bool scaled = onlyScaled;
        if (!onlyScaled && SizeUpright(frame, turn, rows)) {
            if (at.scale > 0) {
                ScaledAsConverted scaling(m_bandScaler, rows, at, m_slots[slot].scaled);
                converted =
                    ConvertUpright(m_converter, frame, turn, rows, m_scratch, parallel, &scaling);
                scaled = converted && scaling.Scaled();
            } else {
                converted = ConvertUpright(m_converter, frame, turn, rows, m_scratch, parallel);
            }
        }
        ++m_conversions;

        lock.lock();
        m_slots[slot].rowsMade = !onlyScaled;
        if (scaled) {
            m_slots[slot].scaledAt = at;
            m_slots[slot].scaledValid = true;
            ++m_scalings;
        }
        for (AheadPicture& p : m_queue) {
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
        // The scaling helper has a picture; the caller may wait for it.
        const bool scale = PictureToScale() != nullptr;
        lock.unlock();
        Wake(Wakes{false, false, scale});
        m_done.notify_one();
        lock.lock();
    }
}

// ---- the caller's thread ----

bool ReadAhead::Running() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enabled;
}

bool ReadAhead::Start(int next, int depth) {
    if (!m_decoding.joinable() || !m_converting.joinable() || !m_scaling.joinable()) {
        try {
            if (!m_decoding.joinable())
                m_decoding = std::thread([this] { DecoderLoop(); });
            if (!m_converting.joinable())
                m_converting = std::thread([this] { ConverterLoop(); });
            if (!m_scaling.joinable())
                m_scaling = std::thread([this] { ScalerLoop(); });
        } catch (const std::system_error&) {
            // No thread to be had: every step decodes by itself (a helper
            // that did start only ever sees the read-ahead disabled).
            return false;
        }
    }
    Wakes wakes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_enabled = true;
        m_ended = false;
        m_behind = false;
        m_nextNumber = next;
        m_depth = std::max(depth, 1);
        wakes = WorkNow();
    }
    Wake(wakes);
    return true;
}

void ReadAhead::Stop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_enabled = false;
    // The decoding helper done with the decoder, the converting and scaling
    // ones with their pictures (they take up no further one once the
    // read-ahead stops).
    m_done.wait(lock, [this] {
        return !m_busy && !ScalingUnderWay() &&
               std::none_of(m_queue.begin(), m_queue.end(), [](const AheadPicture& p) {
                   return p.state == AheadState::Converting;
               });
    });
    m_decoder.HandTo(std::this_thread::get_id());
    // Decoded is decoded: what was read ahead is kept for the way back.
    for (AheadPicture& p : m_queue)
        Hand(p);
    m_queue.clear();
}

bool ReadAhead::Take(int number, int shown, int depth, AVFrame*& frame, bool& converted) {
    converted = false;
    bool handed = false;  // room made in the queue and the slots: the helpers read on
    std::unique_lock<std::mutex> lock(m_mutex);
    auto refuse = [&] {
        // Pictures passed over while it waited are work again.
        const bool waited = m_awaited >= 0;
        m_awaited = -1;
        // Stepped past all it had and past where it reads: what it would
        // read next is behind the user, so it rests until started anew.
        // Otherwise the room made lets the helpers read on.
        const bool behind = handed && m_queue.empty() && number >= m_nextNumber;
        if (behind)
            m_behind = true;
        const Wakes wakes = (handed || waited) && !behind ? WorkNow() : Wakes{};
        lock.unlock();
        Wake(wakes);
        return false;
    };
    for (;;) {
        // Pictures stepped over go to the keeper (one being converted first
        // becomes ready).
        bool wait = false;
        while (!m_queue.empty() && m_queue.front().number < number) {
            if (m_queue.front().state == AheadState::Converting || m_queue.front().scaling) {
                wait = true;
                break;
            }
            Hand(m_queue.front());
            m_queue.pop_front();
            handed = true;
        }
        if (!wait && !m_queue.empty()) {
            AheadPicture& front = m_queue.front();
            if (front.number != number)
                return refuse();
            // Wait while it is converted or scaled, or about to be.
            wait = front.state == AheadState::Converting || front.scaling ||
                   (front.state == AheadState::Decoded && PictureToConvert() == &front) ||
                   (front.state == AheadState::Ready && PictureToScale() == &front);
            if (!wait) {
                const AheadPicture p = front;
                m_queue.pop_front();
                m_depth = std::max(depth, 1);
                if (p.slot >= 0) {
                    if (m_shownSlot >= 0) {
                        // The picture shown so far is kept for the way back;
                        // its slot gets a buffer given up by the keeper.
                        if (shown >= 0 && m_slots[m_shownSlot].rowsMade)
                            m_keeper.KeepConverted(shown, m_slots[m_shownSlot].rows);
                        m_slots[m_shownSlot].state = SlotState::Free;
                        m_slots[m_shownSlot].scaledValid = false;
                    }
                    m_slots[p.slot].state = SlotState::Shown;
                    m_shownSlot = p.slot;
                    converted = true;
                }
                frame = p.frame;
                m_awaited = -1;
                const Wakes wakes = WorkNow();  // room in the queue and a free slot: read on
                lock.unlock();
                Wake(wakes);
                return true;
            }
        }
        if (!wait) {
            // Nothing there yet: wait when the decoding helper is about to
            // put it out.
            wait = m_enabled && !m_ended && (m_busy || DecoderHasWork()) && m_nextNumber >= 0 &&
                   number >= m_nextNumber && number - m_nextNumber < std::max(m_depth, 1);
        }
        if (!wait)
            return refuse();
        // While it waits, the helpers pass over the pictures before it. A
        // slot freed above is work for the converting helper: wake it before
        // waiting for what it makes.
        m_awaited = number;
        Wake(WorkNow());
        m_done.wait(lock);
    }
}

PictureBlock* ReadAhead::ShownRows() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_shownSlot < 0) {
        // There is always one: the helpers hold at most the slots ahead.
        m_shownSlot = FreeSlot();
        if (m_shownSlot < 0)
            return nullptr;
        m_slots[m_shownSlot].state = SlotState::Shown;
        m_slots[m_shownSlot].scaledValid = false;
    }
    // The shown slot is the caller's alone: its rows are used outside the lock.
    m_slots[m_shownSlot].rowsMade = true;
    return &m_slots[m_shownSlot].rows;
}

PictureBlock* ReadAhead::TakenRows(bool& made) {
    std::lock_guard<std::mutex> lock(m_mutex);
    made = false;
    if (m_shownSlot < 0)
        return nullptr;
    made = m_slots[m_shownSlot].rowsMade;
    return &m_slots[m_shownSlot].rows;
}

void ReadAhead::WaitUntilIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return Idle(); });
}

int ReadAhead::Awaited() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_awaited;
}

int ReadAhead::Queued() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

void ReadAhead::SlotMemory(int& buffers, std::int64_t& bytes) {
    // A slot being converted may be resized: counted once the helpers rest.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return Idle(); });
    buffers = 0;
    bytes = 0;
    for (const Slot& s : m_slots) {
        if (s.rows.Bits() != nullptr) {
            ++buffers;
            bytes += static_cast<std::int64_t>(s.rows.Stride()) * s.rows.Height();
        }
    }
}

// ---- the scaled pictures ----

ReadAhead::AheadPicture* ReadAhead::PictureToScale() {
    if (!m_enabled || !(m_placement.scale > 0))
        return nullptr;
    for (AheadPicture& p : m_queue) {
        if (p.state != AheadState::Ready || p.slot < 0 || p.scaling || p.number < m_awaited)
            continue;
        const Slot& slot = m_slots[static_cast<std::size_t>(p.slot)];
        // A picture whose rows were not made is scaled anew only once they
        // are (by whoever shows it).
        if (slot.rowsMade && (!slot.scaledValid || !(slot.scaledAt == m_placement)))
            return &p;
    }
    return nullptr;
}

bool ReadAhead::ScalingUnderWay() const {
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [](const AheadPicture& p) { return p.scaling; });
}

void ReadAhead::ScalerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        AheadPicture* picture = nullptr;
        m_scaleWake.wait(lock, [&] {
            picture = m_quit ? nullptr : PictureToScale();
            return m_quit || picture != nullptr;
        });
        if (m_quit)
            return;
        // The picture stays in the queue and its slot as it is while it is
        // being scaled: Take and Stop wait for it.
        picture->scaling = true;
        const int number = picture->number;
        Slot& slot = m_slots[static_cast<std::size_t>(picture->slot)];
        slot.scaledValid = false;
        const PicturePlacement at = m_placement;
        lock.unlock();
        if (m_beforeWork)
            m_beforeWork(Work::Scaling, number);

        const PictureRows rows{slot.rows.Bits(), slot.rows.Width(), slot.rows.Height(),
                               slot.rows.Stride(), 0};
        m_scaler.Scale(rows, at, slot.scaled);
        ++m_scalings;

        lock.lock();
        for (AheadPicture& p : m_queue) {
            if (p.number == number && p.scaling)
                p.scaling = false;
        }
        slot.scaledAt = at;
        slot.scaledValid = true;
        lock.unlock();
        m_done.notify_one();
        lock.lock();
    }
}

void ReadAhead::ScaleFor(const PicturePlacement& at) {
    bool scale = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A scaled picture is at most the client area: one for every slot
        // must stay within kScaledBytes, or nothing is scaled ahead.
        const std::int64_t slotBytes = static_cast<std::int64_t>(std::max(at.client.Width(), 0)) *
                                       std::max(at.client.Height(), 0) * 3;
        const bool fits = slotBytes * static_cast<std::int64_t>(m_slots.size()) <= kScaledBytes;
        const PicturePlacement wanted = fits ? at : PicturePlacement{0.0, 0.0, 0.0, Rect{}};
        if (wanted == m_placement)
            return;
        m_placement = wanted;
        scale = PictureToScale() != nullptr;
    }
    Wake(Wakes{false, false, scale});
}

const ScaledPart* ReadAhead::ShownScaled(const PicturePlacement& at) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_shownSlot < 0)
        return nullptr;
    const Slot& slot = m_slots[static_cast<std::size_t>(m_shownSlot)];
    return slot.scaledValid && slot.scaledAt == at ? &slot.scaled : nullptr;
}
