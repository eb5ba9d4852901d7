// The back-step caches, bounded in bytes and used on the reader's thread
// only: decoded pictures by reference (FrameCache), and for films of key
// frames only the pictures shown, converted (PictureCache).
#pragma once

#include <cstdint>
#include <vector>

#include "image/band_converter.h"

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

// Pictures already in the drawing layout (and upright), bounded in bytes.
// Their buffers move in and out whole, never copied: a picture kept gives the
// caller the buffer of the least recently used one in exchange once the
// cache is full, so that stepping reuses the same buffers. Used by the
// reader's own thread only.
class PictureCache {
public:
    // The most the cache holds (0: it keeps nothing).
    void SetBudget(std::int64_t bytes);
    std::int64_t Budget() const { return m_budget; }

    bool Contains(int number) const;
    // Keeps the picture in `rows` as `number`. `rows` gets the buffer of the
    // picture dropped to make room, or none while the cache grows; it stays
    // as it is when the picture is held already or would not fit.
    void Keep(int number, PictureBlock& rows);
    // Hands picture `number` over into `rows`; the picture `rows` held is
    // kept as `rowsNumber` in its place (dropped for -1). False when
    // `number` is not held.
    bool Take(int number, PictureBlock& rows, int rowsNumber);
    void Clear();

    std::int64_t Bytes() const { return m_bytes; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    static std::int64_t BlockBytes(const PictureBlock& rows);

private:
    struct Entry {
        int number = -1;
        PictureBlock rows;
        std::int64_t bytes = 0;
        std::uint64_t lastUse = 0;
    };
    // Drops the least recently used until `bytes` more fit; the buffer of
    // the last one dropped goes to `spare`.
    void MakeRoom(std::int64_t bytes, PictureBlock& spare);

    std::vector<Entry> m_entries;
    std::int64_t m_budget = 0;
    std::int64_t m_bytes = 0;
    std::uint64_t m_clock = 0;
};
