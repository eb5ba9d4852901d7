// The back-step cache of the film module: recently decoded pictures, held by
// reference (FFmpeg frame references, no copies) and bounded in bytes, so
// that a 4K film keeps fewer pictures than a 1080p one and an 8K film a
// handful. Used by the reader's own thread only.
#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;

class FrameCache {
public:
    // About 256 MiB: some 80 pictures of a 1080p film.
    static constexpr std::int64_t kDefaultBudgetBytes = std::int64_t{256} << 20;

    FrameCache() = default;
    ~FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // The most the cache holds; it always keeps the picture stored last,
    // even when that alone is larger.
    void SetBudget(std::int64_t bytes);
    std::int64_t Budget() const { return m_budget; }

    // Picture `number`, or null; counts as a use.
    const AVFrame* Find(int number);
    bool Contains(int number) const;
    // Keeps a new reference to `decoded` as picture `number`, dropping the
    // least recently used pictures to stay within the budget. False when the
    // reference cannot be had.
    bool Store(int number, const AVFrame* decoded);
    // Takes over `decoded` (a frame of its own, freed here) as `number`.
    bool Adopt(int number, AVFrame*& decoded);
    void Clear();

    // What the held references keep alive (their buffers' sizes).
    std::int64_t Bytes() const { return m_bytes; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // The bytes a frame's buffers take.
    static std::int64_t FrameBytes(const AVFrame* frame);

private:
    struct Entry {
        int number = -1;
        AVFrame* frame = nullptr;
        std::int64_t bytes = 0;
        std::uint64_t lastUse = 0;
    };
    void MakeRoom(std::int64_t bytes);

    std::vector<Entry> m_entries;
    std::int64_t m_budget = kDefaultBudgetBytes;
    std::int64_t m_bytes = 0;
    std::uint64_t m_clock = 0;
};
