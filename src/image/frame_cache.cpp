// The back-step cache: frame references with a byte budget, least recently
// used first out.
#include "image/frame_cache.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
}

FrameCache::~FrameCache() {
    Clear();
}

void FrameCache::SetBudget(std::int64_t bytes) {
    m_budget = std::max<std::int64_t>(bytes, 0);
    MakeRoom(0);
}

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
        auto oldest = std::min_element(
            m_entries.begin(), m_entries.end(),
            [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        if (bytes == 0 && m_entries.size() == 1)
            break;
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
            av_frame_free(&decoded);
            return true;
        }
    }
    const std::int64_t bytes = FrameBytes(decoded);
    MakeRoom(bytes);
    m_entries.push_back(Entry{number, decoded, bytes, ++m_clock});
    m_bytes += bytes;
    decoded = nullptr;
    return true;
}

bool FrameCache::Store(int number, const AVFrame* decoded) {
    if (Find(number) != nullptr)
        return true;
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
