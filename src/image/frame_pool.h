// The decoder's picture buffers (its get_buffer2, laid out as FFmpeg's
// default): recycled when the last reference goes, and kept a few ahead of
// the decoder, allocated and touched, by a thread of the pool's own, so that
// no picture waits for fresh memory. Large buffers are mapped populated by
// the kernel, which hands them over zeroed (never zeroed twice). Palettes
// and hardware frames go to FFmpeg's default.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;

class FramePool {
public:
    // A pool that makes buffers ahead only while all it holds stays under
    // `prefillLimitBytes` (0: never ahead), and never holds more than
    // `hardLimitBytes` in all: past that a picture gets no buffer (its decode
    // fails) rather than the machine's memory going.
    static FramePool* Create(std::int64_t prefillLimitBytes, std::int64_t hardLimitBytes);
    // Closes the pool: its thread stops and its spare buffers are freed; the
    // pool itself goes when the last buffer in use comes back.
    void Close();

    // The get_buffer2 of a decoder whose `opaque` is a FramePool.
    static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);

    // Bytes of every buffer the pool has made and not freed.
    std::int64_t Bytes();

private:
    struct SizeClass {
        FramePool* pool = nullptr;
        std::size_t size = 0;
        std::vector<std::uint8_t*> spare;  // touched, ready to be handed out
        int reserve = 0;                   // spares the filler keeps
    };
    FramePool(std::int64_t prefillLimitBytes, std::int64_t hardLimitBytes);
    ~FramePool();
    // A reference to a buffer of `size` bytes; null without memory.
    AVBufferRef* Get(std::size_t size, int planesOfThisSize);
    static void Release(void* opaque, std::uint8_t* data);
    void FillerLoop();
    bool FillerHasWork() const;  // under m_mutex

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::size_t, SizeClass> m_classes;  // entries never move
    std::int64_t m_bytes = 0;                    // all buffers made and not freed
    std::int64_t m_prefillLimit = 0;
    std::int64_t m_hardLimit = 0;
    int m_outstanding = 0;  // buffers handed out and not back
    bool m_closed = false;
    std::thread m_filler;
};
