// The back-step caches: frame references, or pictures in the drawing layout,
// with a byte budget, least recently used first out.
#include "image/frame_cache.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
}

FrameCache::~FrameCache() {
    // The entries hold raw AVFrame pointers, which the vector would not free by itself.
    Clear();
}

// A negative budget counts as 0. Lowering it evicts at once, but with no bytes asked for MakeRoom
// leaves one entry, the most recently used.
void FrameCache::SetBudget(std::int64_t bytes) {
    m_budget = std::max<std::int64_t>(bytes, 0);
    MakeRoom(0);
}

// Counts the buffers the reference keeps alive, not the visible pixels, so padding is included.
// Two frames that share a buffer each count it in full.
std::int64_t FrameCache::FrameBytes(const AVFrame* frame) {
    std::int64_t bytes = 0;
    for (const AVBufferRef* buffer : frame->buf) {
        if (buffer != nullptr)
            bytes += static_cast<std::int64_t>(buffer->size);
    }
    for (int i = 0; i < frame->nb_extended_buf; ++i)
        bytes += static_cast<std::int64_t>(frame->extended_buf[i]->size);
    return bytes;
}

const AVFrame* FrameCache::Find(int number) {
    for (Entry& e : m_entries) {
        if (e.number == number) {
            // The clock is raised before each stamp, so no two entries tie for oldest. The frame
            // returned stays the cache's own and lasts only until it is evicted or cleared.
            e.lastUse = ++m_clock;
            return e.frame;
        }
    }
    return nullptr;
}

bool FrameCache::Contains(int number) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [number](const Entry& e) { return e.number == number; });
}

void FrameCache::MakeRoom(std::int64_t bytes) {
    // The least recently used go first; what was stored last stays.
    while (!m_entries.empty() && m_bytes + bytes > m_budget) {
        auto oldest =
            std::min_element(m_entries.begin(), m_entries.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        // Only a call that asks for no room spares the last entry. With a new picture coming in,
        // even that one may go.
        if (bytes == 0 && m_entries.size() == 1)
            break;
        // Entry order carries no meaning, so the last entry fills the gap; its size must be taken
        // off before it is overwritten.
        m_bytes -= oldest->bytes;
        av_frame_free(&oldest->frame);
        *oldest = m_entries.back();
        m_entries.pop_back();
    }
}

bool FrameCache::Adopt(int number, AVFrame*& decoded) {
    if (decoded == nullptr)
        return false;
    for (Entry& e : m_entries) {
        if (e.number == number) {  // already held: keep the one there
            e.lastUse = ++m_clock;
            // Ownership passes on this path too: the duplicate is freed and the caller's pointer
            // becomes null, as after a normal insert.
            av_frame_free(&decoded);
            return true;
        }
    }
    const std::int64_t bytes = FrameBytes(decoded);
    // Room is made before the insert, so the new picture cannot be evicted by its own arrival.
    // With a budget of 100 and 40 + 40 held, one of 50 drops the oldest and leaves 90; one of 120
    // drops both and is held alone, over budget.
    MakeRoom(bytes);
    m_entries.push_back(Entry{number, decoded, bytes, ++m_clock});
    m_bytes += bytes;
    decoded = nullptr;
    return true;
}

bool FrameCache::Store(int number, const AVFrame* decoded) {
    if (Find(number) != nullptr)
        return true;
    // The clone shares the pixel buffers and the caller keeps its own frame. Looking the number up
    // first avoids a clone for a picture already held.
    AVFrame* ref = av_frame_clone(decoded);
    if (ref == nullptr)
        return false;
    return Adopt(number, ref);
}

void FrameCache::Clear() {
    for (Entry& e : m_entries)
        av_frame_free(&e.frame);
    m_entries.clear();
    m_bytes = 0;
}

std::int64_t PictureCache::BlockBytes(const PictureBlock& rows) {
    return static_cast<std::int64_t>(rows.Stride()) * rows.Height();
}

void PictureCache::SetBudget(std::int64_t bytes) {
    m_budget = std::max<std::int64_t>(bytes, 0);
    PictureBlock dropped;
    // Unlike FrameCache, no last entry is spared. The buffer that comes back is freed on return.
    MakeRoom(0, dropped);
}

bool PictureCache::Contains(int number) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [number](const Entry& e) { return e.number == number; });
}

void PictureCache::MakeRoom(std::int64_t bytes, PictureBlock& spare) {
    while (!m_entries.empty() && m_bytes + bytes > m_budget) {
        auto oldest =
            std::min_element(m_entries.begin(), m_entries.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        m_bytes -= oldest->bytes;
        // Each eviction replaces the block in `spare`, so just the last buffer survives for reuse.
        spare = std::move(oldest->rows);
        if (oldest != m_entries.end() - 1)
            *oldest = std::move(m_entries.back());
        m_entries.pop_back();
    }
}

void PictureCache::Keep(int number, PictureBlock& rows) {
    const std::int64_t bytes = BlockBytes(rows);
    // Tested before MakeRoom, so a picture that can never fit does not empty the cache.
    if (number < 0 || rows.Bits() == nullptr || bytes > m_budget)
        return;
    for (Entry& e : m_entries) {
        if (e.number == number) {  // the same picture: the one there stays
            e.lastUse = ++m_clock;
            return;
        }
    }
    PictureBlock spare;
    MakeRoom(bytes, spare);
    m_entries.push_back(Entry{number, std::move(rows), bytes, ++m_clock});
    m_bytes += bytes;
    // `rows` was moved from above and now gets the evicted buffer. With a budget of 100 and three
    // pictures of 30, a fourth makes 120, so the oldest goes and its buffer comes back here.
    rows = std::move(spare);
}

bool PictureCache::Take(int number, PictureBlock& rows, int rowsNumber) {
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [number](const Entry& e) { return e.number == number; });
    if (found == m_entries.end())
        return false;
    swap(found->rows, rows);
    const std::int64_t bytes = BlockBytes(found->rows);
    // After the swap the entry holds the caller's old block, while `found->bytes` still has the
    // size of the one handed out; the total moves by the difference.
    m_bytes += bytes - found->bytes;
    const bool keep = rowsNumber >= 0 && rowsNumber != number && found->rows.Bits() != nullptr &&
                      !Contains(rowsNumber);
    if (keep) {
        found->number = rowsNumber;
        found->bytes = bytes;
        found->lastUse = ++m_clock;
        // A buffer of another size may take more room than the one out.
        PictureBlock dropped;
        if (m_bytes > m_budget) {
            // The entry is lifted out so that MakeRoom weighs it as a newcomer against the others.
            // With a budget of 100 and 30 + 60 held, trading the 30 for a 50 gives 110; the 60 is
            // dropped and the 50 put back.
            Entry held = std::move(*found);
            if (found != m_entries.end() - 1)
                *found = std::move(m_entries.back());
            m_entries.pop_back();
            m_bytes -= held.bytes;
            MakeRoom(held.bytes, dropped);
            if (held.bytes <= m_budget) {
                m_bytes += held.bytes;
                m_entries.push_back(std::move(held));
            }
        }
        return true;
    }
    // Together with the adjustment above this takes off just the old entry's size: 40 held and 50
    // swapped in gives +10, then -50, so -40.
    m_bytes -= bytes;
    if (found != m_entries.end() - 1)
        *found = std::move(m_entries.back());
    m_entries.pop_back();
    return true;
}

void PictureCache::Clear() {
    m_entries.clear();
    m_bytes = 0;
}
