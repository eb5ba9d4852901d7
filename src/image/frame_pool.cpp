// The film decoder's picture buffers; see frame_pool.h.
#include "image/frame_pool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "image/page_memory.h"

namespace {

// Gives FFmpeg's decoder its plane buffers from lists of spare blocks, one list per size, so that
// a decoding thread need not wait for fresh memory when a spare is there. GetBuffer works out the
// plane sizes and asks Get for each; Release puts a block back once FFmpeg drops its last
// reference. A filler thread tops the lists up within the prefill limit, and one mutex guards
// lists and counts. Close ends the pool's use, but the object lives on while buffers are still
// out.
constexpr std::size_t kAlign = 64;  // as av_malloc: enough for every SIMD width
// What FFmpeg's default adds to each plane (16 + STRIDE_ALIGN - 1), rounded up.
constexpr std::size_t kPlanePadding = 16 + 64;
// Spare buffers kept ahead for each plane of a picture.
constexpr int kSparePictures = 2;
// Pictures larger than this get no spares (their memory is planned tight).
constexpr std::size_t kLargestPrefilled = std::size_t{32} << 20;

std::uint8_t* Allocate(std::size_t size) {
    if (size < kMappedFromBytes) {
        // aligned_alloc wants a multiple of the alignment: 100 bytes become (100 + 63) / 64 * 64 =
        // 128.
        const std::size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
        void* p = std::aligned_alloc(kAlign, rounded);
        if (p != nullptr)
            std::memset(p, 0, rounded);  // touched, and zeroed as FFmpeg's pool does
        return static_cast<std::uint8_t*>(p);
    }
    // Zeroed by the kernel, and faulted in here rather than by the decoder.
    return MapPages(size, true);
}

// `size` must be the one given to Allocate, since it alone tells whether the block came from the
// heap or was mapped.
void Free(std::uint8_t* p, std::size_t size) {
    if (p == nullptr)
        return;
    if (size < kMappedFromBytes)
        std::free(p);
    else
        UnmapPages(p, size);
}

}  // namespace

FramePool* FramePool::Create(std::int64_t prefillLimitBytes, std::int64_t hardLimitBytes) {
    return new FramePool(prefillLimitBytes, hardLimitBytes);
}

// The prefill limit is capped by the hard one, so the filler cannot pass it either. With a limit
// of zero or less no thread is started.
FramePool::FramePool(std::int64_t prefillLimitBytes, std::int64_t hardLimitBytes)
    : m_prefillLimit(std::min(prefillLimitBytes, hardLimitBytes)), m_hardLimit(hardLimitBytes) {
    if (m_prefillLimit > 0) {
        try {
            m_filler = std::thread([this] { FillerLoop(); });
        } catch (const std::system_error&) {
            m_prefillLimit = 0;  // buffers made when asked for, as FFmpeg does
        }
    }
}

FramePool::~FramePool() {
    for (auto& [size, c] : m_classes) {
        for (std::uint8_t* p : c.spare)
            Free(p, size);
    }
}

void FramePool::Close() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_wake.notify_all();
    // The filler may be making a block with the mutex released, and still adds it to a list before
    // it sees m_closed. Joining first means the loop below frees that one too.
    if (m_filler.joinable())
        m_filler.join();
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [size, c] : m_classes) {
            for (std::uint8_t* p : c.spare) {
                Free(p, size);
                m_bytes -= static_cast<std::int64_t>(size);
            }
            c.spare.clear();
        }
        last = m_outstanding == 0;
    }
    // Deleted only after the lock's scope has ended, because the mutex is a member. With buffers
    // still out, the last Release deletes the pool instead.
    if (last)
        delete this;
}

// Counts spares, buffers handed out and blocks being made alike, so moving a block between list
// and decoder leaves the figure as it is.
std::int64_t FramePool::Bytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

// Call with the mutex held. The test must match the one in FillerLoop: if this said yes where the
// loop skips every class, the filler would spin without sleeping.
bool FramePool::FillerHasWork() const {
    if (m_closed)
        return false;
    for (const auto& [size, c] : m_classes) {
        if (static_cast<int>(c.spare.size()) < c.reserve &&
            m_bytes + static_cast<std::int64_t>(size) <= m_prefillLimit)
            return true;
    }
    return false;
}

void FramePool::FillerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_closed || FillerHasWork(); });
        if (m_closed)
            return;
        for (auto& [size, c] : m_classes) {
            if (static_cast<int>(c.spare.size()) >= c.reserve ||
                m_bytes + static_cast<std::int64_t>(size) > m_prefillLimit)
                continue;
            const std::size_t bytes = size;
            m_bytes += static_cast<std::int64_t>(bytes);  // counted while it is made
            // Making a block can take long (its pages are faulted in), so decoding threads may use
            // the pool meanwhile. The bytes are already counted, which keeps them from overrunning
            // the hard limit in that time.
            lock.unlock();
            std::uint8_t* p = Allocate(bytes);
            lock.lock();
            if (p == nullptr) {
                m_bytes -= static_cast<std::int64_t>(bytes);
                m_prefillLimit = 0;  // no memory: stop making buffers ahead
            } else {
                c.spare.push_back(p);
            }
            break;  // the classes are looked at again under the lock
        }
    }
}

AVBufferRef* FramePool::Get(std::size_t size, int planesOfThisSize) {
    std::uint8_t* data = nullptr;
    SizeClass* c = nullptr;
    bool refill = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        c = &m_classes[size];
        // Set once, before the class's first buffer: Release reads them
        // without the lock.
        if (c->pool == nullptr) {
            c->pool = this;
            c->size = size;
        }
        if (size <= kLargestPrefilled && m_prefillLimit > 0)
            c->reserve = std::max(c->reserve, kSparePictures * planesOfThisSize);
        // A spare's bytes are in m_bytes already, so only the other branch adds to it. A reused
        // block is not zeroed again.
        if (!c->spare.empty()) {
            data = c->spare.back();
            c->spare.pop_back();
        } else {
            const auto wanted = static_cast<std::int64_t>(size);
            // With a limit of 100, 90 held (30 of them spare) and 20 wanted, 110 is too much;
            // dropping the spares leaves 60, and 80 fits. Blocks in the decoder's hands cannot be
            // reclaimed, so the request may still fail, with nothing yet to undo.
            if (m_bytes + wanted > m_hardLimit) {
                // Spares of other sizes are given up first.
                for (auto& [otherSize, other] : m_classes) {
                    for (std::uint8_t* p : other.spare)
                        Free(p, otherSize);
                    m_bytes -= static_cast<std::int64_t>(otherSize * other.spare.size());
                    other.spare.clear();
                }
                if (m_bytes + wanted > m_hardLimit)
                    return nullptr;
            }
            m_bytes += wanted;
        }
        ++m_outstanding;
        refill = FillerHasWork();
    }
    if (refill)
        m_wake.notify_one();  // the filler makes up for what was taken
    if (data == nullptr)
        data = Allocate(size);  // none spare: made here, as FFmpeg's pool would
    // The class goes along as the opaque pointer, so its address must hold until the buffer is
    // released.
    AVBufferRef* ref =
        data != nullptr ? av_buffer_create(data, size, &FramePool::Release, c, 0) : nullptr;
    // Either the block or its reference could not be had. Release will not run for it, so the
    // block and both counts are taken back here.
    if (ref == nullptr) {
        Free(data, size);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes -= static_cast<std::int64_t>(size);
        --m_outstanding;
    }
    return ref;
}

// Runs on whichever thread drops the last reference. While the pool is open the block is kept even
// beyond the class's reserve, which only guides the filler.
void FramePool::Release(void* opaque, std::uint8_t* data) {
    SizeClass* c = static_cast<SizeClass*>(opaque);
    FramePool* pool = c->pool;
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(pool->m_mutex);
        --pool->m_outstanding;
        if (pool->m_closed) {
            Free(data, c->size);
            pool->m_bytes -= static_cast<std::int64_t>(c->size);
            last = pool->m_outstanding == 0;
        } else {
            c->spare.push_back(data);  // back for the next picture
        }
    }
    if (last)
        delete pool;
}

int FramePool::GetBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
    auto* pool = static_cast<FramePool*>(context->opaque);
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    // The pool serves only decoders that accept outside buffers, and plain software formats laid
    // out in whole bytes without a palette; the rest goes to FFmpeg's own allocator.
    if (pool == nullptr || desc == nullptr || context->codec == nullptr ||
        (context->codec->capabilities & AV_CODEC_CAP_DR1) == 0 ||
        (desc->flags &
         (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0 ||
        frame->width <= 0 || frame->height <= 0) {
        return avcodec_default_get_buffer2(context, frame, flags);
    }
    // The sizes and line lengths of FFmpeg's default (update_frame_pool).
    int w = frame->width;
    int h = frame->height;
    int align[AV_NUM_DATA_POINTERS];
    avcodec_align_dimensions2(context, &w, &h, align);
    int linesize[4] = {0, 0, 0, 0};
    for (;;) {
        if (av_image_fill_linesizes(linesize, format, w) < 0)
            return avcodec_default_get_buffer2(context, frame, flags);
        bool unaligned = false;
        for (int i = 0; i < 4; ++i)
            unaligned = unaligned || (align[i] > 0 && linesize[i] % align[i] != 0);
        if (!unaligned)
            break;
        // Adds the lowest set bit until each line length is aligned: for 32-byte alignment, 1000
        // goes to 1008, then 1024.
        w += w & ~(w - 1);
    }
    std::ptrdiff_t lines[4];
    for (int i = 0; i < 4; ++i)
        lines[i] = linesize[i];
    std::size_t sizes[4] = {0, 0, 0, 0};
    if (av_image_fill_plane_sizes(sizes, format, h, lines) < 0)
        return avcodec_default_get_buffer2(context, frame, flags);

    std::memset(frame->data, 0, sizeof frame->data);
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i)
        frame->linesize[i] = 0;
    frame->extended_data = frame->data;
    for (int i = 0; i < 4 && sizes[i] > 0; ++i) {
        // Planes of equal size share a list, so its reserve must cover them all: in 4:2:0 with
        // three planes, luma counts 1 (2 spares) and each chroma plane 2 (4 spares).
        int same = 0;
        for (int j = 0; j < 4; ++j)
            same += sizes[j] == sizes[i] ? 1 : 0;
        frame->buf[i] = pool->Get(sizes[i] + kPlanePadding, same);
        if (frame->buf[i] == nullptr) {
            // Planes already obtained go back through Release. The error is returned rather than
            // falling back to FFmpeg's allocator, which would sidestep the hard limit.
            for (int j = 0; j < i; ++j)
                av_buffer_unref(&frame->buf[j]);
            return AVERROR(ENOMEM);
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = linesize[i];
    }
    return 0;
}
