/*
 * Turns decoded frames into bottom-up BGR rows with swscale, whole or in bands on worker threads.
 * Convert fills a PictureBlock at full size, while ConvertScaled converts small bands into
 * per-lane scratch and has PictureScaler scale them from there. Both take the banded path only
 * after a pseudo-random picture gave identical bytes whole and in bands, and those answers are
 * shared by all converters through g_bandChecks. Cuts, contexts and flags belong to one converter
 * and have no lock, so calls on the same converter must not overlap. A check running aside is
 * joined before a new one starts and before the converter goes.
 */
#include "image/band_converter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "image/page_memory.h"

namespace {

// Bounds the lanes, not the bands of a picture: the constructor makes this many context lists and
// asks for one helper fewer, the calling thread being the remaining lane. A picture may be cut
// into many more bands, which the lanes share out.
constexpr int kMaxBands = 4;
constexpr int kBandAlign = 16;  // band tops stay on every chroma row boundary
// The check key of ConvertScaled's bands, cut at any chroma row.
constexpr int kAnyCut = -1;

// A picture shaped like `like` of pseudo-random bytes in every plane (null
// when it cannot be had): a real first picture proves nothing about bands
// (a black one converts the same whatever is filtered across rows), these
// show any filtering across a band edge.
AVFrame* NoiseLike(int width, int height, int format) {
    AVFrame* probe = av_frame_alloc();
    if (probe == nullptr)
        return nullptr;
    probe->width = width;
    probe->height = height;
    probe->format = format;
    if (av_frame_get_buffer(probe, 0) != 0) {
        av_frame_free(&probe);
        return nullptr;
    }
    // The seed is fixed, so each probe of a shape gets the same bytes, and it is not zero, because
    // a xorshift generator started at zero yields nothing but zeros.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (AVBufferRef* buffer : probe->buf) {
        if (buffer == nullptr)
            continue;
        for (std::size_t i = 0; i < buffer->size; i += sizeof state) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The last write is cut to what is left of the buffer: with 20 bytes, the writes at 0,
            // 8 and 16 are 8, 8 and 4 bytes long.
            std::memcpy(buffer->data + i, &state, std::min(sizeof state, buffer->size - i));
        }
    }
    return probe;
}

// Rows a band of `frame` is cut at: its chroma rows.
int ChromaStep(const AVPixFmtDescriptor* desc) {
    // With 4:2:0 the shift is 1 and a cut must fall on every second row; with 4:2:2 it is 0 and
    // any row will do.
    return 1 << desc->log2_chroma_h;
}

}  // namespace

BandChecks g_bandChecks;

// The check runs with m_mutex held, so it must not call back into the same BandChecks: std::mutex
// is not recursive.
bool BandChecks::Matches(const Key& key, const std::function<bool()>& check) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto known = m_known.find(key);
    if (known == m_known.end())
        known = m_known.emplace(key, check()).first;
    return known->second;
}

// `answer` is left as it was when the key is unknown, so callers must look at the return value
// first.
bool BandChecks::Known(const Key& key, bool& answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto known = m_known.find(key);
    if (known == m_known.end())
        return false;
    answer = known->second;
    return true;
}

void BandChecks::Record(const Key& key, bool answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // emplace does not overwrite: if the key was answered in the meantime, the earlier answer
    // stays.
    m_known.emplace(key, answer);
}

std::size_t BandChecks::Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_known.size();
}

int PictureBlock::StrideFor(int width) {
    // Rounds pixels plus slack up to a multiple of kAlign: width 100 gives 300 + 128 = 428 bytes,
    // hence a stride of 448. The sum is done in int, so the width must be within the bound
    // Allocate tests.
    return (width * 3 + kRowSlack + kAlign - 1) / kAlign * kAlign;
}

PictureBlock::PictureBlock(PictureBlock&& other) noexcept {
    swap(*this, other);
}

PictureBlock& PictureBlock::operator=(PictureBlock&& other) noexcept {
    // Going through a temporary frees the old rows when it leaves scope, and a block moved onto
    // itself gets its own rows back.
    PictureBlock taken(std::move(other));
    swap(*this, taken);
    return *this;
}

void swap(PictureBlock& a, PictureBlock& b) noexcept {
    using std::swap;
    // Swaps the deleter along with the pointer, so the byte count that decides how to free the
    // memory stays with its block. m_bits points into that memory and remains valid in its new
    // owner.
    swap(a.m_block, b.m_block);
    swap(a.m_bits, b.m_bits);
    swap(a.m_stride, b.m_stride);
    swap(a.m_width, b.m_width);
    swap(a.m_height, b.m_height);
}

void PictureBlockFree::operator()(std::uint8_t* block) const {
    // Must choose by the same threshold as Allocate, since mapped pages and new[] memory cannot be
    // freed in each other's way.
    if (bytes >= kMappedFromBytes)
        UnmapPages(block, bytes);
    else
        delete[] block;
}

bool PictureBlock::Allocate(int width, int height) {
    // The old rows go first, so two blocks are never held at once, and any failure below leaves
    // the block empty with null Bits(), which Convert refuses.
    m_block.reset();
    m_bits = nullptr;
    m_stride = 0;
    m_width = 0;
    m_height = 0;
    // Keeps the int arithmetic in StrideFor from overflowing; the limit on the height below does
    // the same for the size_t byte count.
    if (width <= 0 || height <= 0 || width > (INT_MAX - kRowSlack - kAlign) / 3)
        return false;
    const int stride = StrideFor(width);
    const std::size_t limit =
        (SIZE_MAX - 2 * kBlockSlack - kAlign) / static_cast<std::size_t>(stride);
    if (static_cast<std::size_t>(height) > limit)
        return false;
    const std::size_t bytes = static_cast<std::size_t>(stride) * height + 2 * kBlockSlack + kAlign;
    std::uint8_t* block = bytes >= kMappedFromBytes ? MapPages(bytes, true)
                                                    : new (std::nothrow) std::uint8_t[bytes]();
    if (block == nullptr)
        return false;
    m_block = std::unique_ptr<std::uint8_t, PictureBlockFree>(block, PictureBlockFree{bytes});
    // The first row starts kBlockSlack bytes in, on an aligned address.
    const auto start = reinterpret_cast<std::uintptr_t>(m_block.get()) + kBlockSlack;
    // For a block at address 4112, start is 4368 and the first row goes to 4416, 304 bytes in.
    // Aligning skips at most 63 bytes, and the extra kAlign bytes allocated cover that, so
    // kBlockSlack bytes still remain after the last row.
    const std::uintptr_t aligned = (start + kAlign - 1) / kAlign * kAlign;
    m_bits = m_block.get() + (aligned - reinterpret_cast<std::uintptr_t>(m_block.get()));
    m_stride = stride;
    m_width = width;
    m_height = height;
    return true;
}

BandConverter::BandConverter()
    : m_laneContexts(static_cast<std::size_t>(kMaxBands)), m_workers(kMaxBands - 1) {}

BandConverter::~BandConverter() {
    // Must come first: the thread reads m_stopSliceCheck of this object, and destroying a
    // std::thread that is still joinable ends the process.
    StopScaledCheck();
    for (const std::vector<SliceContext>& lane : m_laneContexts) {
        for (const SliceContext& c : lane)
            sws_freeContext(c.context);
    }
    sws_freeContext(m_whole);
}

bool BandConverter::ConvertWhole(const AVFrame* frame, std::uint8_t* bits, int stride) {
    // Gives back the same context while size and format stay the same; otherwise it frees the old
    // one and makes another, so m_whole has to take the result.
    m_whole = sws_getCachedContext(
        m_whole, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
        frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (m_whole == nullptr)
        return false;
    // swscale writes from the top row down, so it starts at the last row in memory and steps back:
    // with 3 rows of stride 448 they land at offsets 896, 448 and 0.
    std::uint8_t* dst[4] = {bits + static_cast<std::size_t>(stride) * (frame->height - 1), nullptr,
                            nullptr, nullptr};
    int dstStride[4] = {-stride, 0, 0, 0};
    sws_scale(m_whole, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    return true;
}

// Each lane has its own list, so lanes running at once need no lock. The reference points into the
// lane's vector and holds until the next call for that lane, which may grow it; `lane` must be
// below kMaxBands.
SwsContext*& BandConverter::LaneContext(int lane, int rows) {
    // A few heights a lane: a picture's bands, and a placement's cut.
    constexpr std::size_t kHeightsKept = 8;
    std::vector<SliceContext>& contexts = m_laneContexts[static_cast<std::size_t>(lane)];
    for (SliceContext& c : contexts) {
        if (c.rows == rows)
            return c.context;
    }
    // A new entry starts with a null context. Once eight heights are held, each further one takes
    // over the last entry, whose old context ConvertSlice hands to sws_getCachedContext to be
    // replaced.
    if (contexts.size() < kHeightsKept)
        contexts.push_back(SliceContext{});
    SliceContext& reused = contexts.back();  // remade for the new height
    reused.rows = rows;
    return reused.context;
}

bool BandConverter::ConvertBand(const AVFrame* frame, int band, int lane, std::uint8_t* top,
                                int stride) {
    const int first = m_bandTop[band];
    const int rows = m_bandTop[band + 1] - first;
    return ConvertSlice(frame, first, rows, LaneContext(lane, rows), top, stride);
}

bool BandConverter::ConvertSlice(const AVFrame* frame, int first, int rows, SwsContext*& context,
                                 std::uint8_t* top, int stride) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    // The context is made for a picture only `rows` high, so swscale treats the slice's edges as
    // picture edges and sees no neighbouring rows. That is why a format that filters across rows
    // comes out differently in bands.
    context = sws_getCachedContext(context, frame->width, rows,
                                   static_cast<AVPixelFormat>(frame->format), frame->width, rows,
                                   AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (context == nullptr || desc == nullptr)
        return false;
    const std::uint8_t* src[4] = {nullptr, nullptr, nullptr, nullptr};
    int srcStride[4] = {0, 0, 0, 0};
    for (int p = 0; p < 4 && frame->data[p] != nullptr; ++p) {
        // Planes 1 and 2 of planar YUV formats are subsampled vertically.
        const bool chroma = (p == 1 || p == 2) && (desc->flags & AV_PIX_FMT_FLAG_PLANAR) &&
                            desc->nb_components >= 3;
        // In 4:2:0, a slice starting at row 64 starts at row 32 of planes 1 and 2. `first` must be
        // a multiple of the chroma step, or the shift would round down to a chroma row belonging
        // to the rows above.
        const int planeTop = chroma ? (first >> desc->log2_chroma_h) : first;
        src[p] = frame->data[p] + static_cast<std::ptrdiff_t>(planeTop) * frame->linesize[p];
        srcStride[p] = frame->linesize[p];
    }
    std::uint8_t* dst[4] = {top, nullptr, nullptr, nullptr};
    int dstStride[4] = {-stride, 0, 0, 0};
    sws_scale(context, src, srcStride, 0, rows, dst, dstStride);
    return true;
}

bool BandConverter::ConvertBands(const AVFrame* frame, std::uint8_t* bits, int stride,
                                 ConvertedBands* told) {
    const int bandCount = static_cast<int>(m_bandTop.size()) - 1;
    // Chars rather than vector<bool>, whose packed bits would make lanes writing neighbouring
    // flags race on the same memory.
    std::vector<char> ok(static_cast<std::size_t>(bandCount), 1);
    if (told != nullptr)
        told->Cut(m_bandTop, m_workers.Helpers() + 1);
    std::function<void(int, int)> band = [&](int i, int lane) {
        if (i >= bandCount)
            return;
        // The band's top row goes to its place counted from the bottom.
        std::uint8_t* top =
            bits + static_cast<std::size_t>(stride) * (frame->height - 1 - m_bandTop[i]);
        ok[static_cast<std::size_t>(i)] = ConvertBand(frame, i, lane, top, stride) ? 1 : 0;
        if (told != nullptr && ok[static_cast<std::size_t>(i)] != 0)
            told->Made(i, lane);
    };
    // The job holds references to locals and `ok` is read straight afterwards, so this relies on
    // Run returning only when all bands are done.
    m_workers.Run(bandCount, band);
    return std::all_of(ok.begin(), ok.end(), [](char b) { return b != 0; });
}

bool BandConverter::BandsMatchWhole(const AVFrame* like, PictureBlock& rows) {
    // A real first picture proves nothing (a black one converts the same
    // whatever is filtered across rows): the check uses pseudo-random bytes
    // in every plane, which any filtering across a band edge would show.
    // Converted whole into `rows` (the caller converts its picture there
    // next), and band by band into one band's rows, compared as they come.
    AVFrame* probe = NoiseLike(like->width, like->height, like->format);
    // Without a probe the answer is no, and Matches keeps it: pictures of this key are then
    // converted whole for the rest of the process.
    if (probe == nullptr)
        return false;
    bool exact = false;
    {
        const int bandCount = static_cast<int>(m_bandTop.size()) - 1;
        int tallest = 0;
        for (int i = 0; i < bandCount; ++i)
            tallest = std::max(tallest, m_bandTop[i + 1] - m_bandTop[i]);
        PictureBlock band;
        exact =
            band.Allocate(like->width, tallest) && ConvertWhole(probe, rows.Bits(), rows.Stride());
        const std::size_t rowBytes = static_cast<std::size_t>(like->width) * 3;
        for (int i = 0; exact && i < bandCount; ++i) {
            const int first = m_bandTop[i];
            const int count = m_bandTop[i + 1] - first;
            // Places the top row so that the band's last row lands at Bits(), whatever its height,
            // as the bottom band may be shorter than the scratch.
            std::uint8_t* bandTop =
                band.Bits() + static_cast<std::size_t>(band.Stride()) * (count - 1);
            // Lane 0 is free to use because no workers run during the check; the contexts made
            // here stay in its list for the real conversion.
            exact = ConvertBand(probe, i, 0, bandTop, band.Stride());
            // Row y of the picture, bottom-up in both; the row slack is not
            // compared (swscale may leave different scraps there).
            for (int y = first; exact && y < first + count; ++y) {
                const std::uint8_t* whole =
                    rows.Bits() + static_cast<std::size_t>(rows.Stride()) * (like->height - 1 - y);
                const std::uint8_t* banded =
                    bandTop - static_cast<std::size_t>(band.Stride()) * (y - first);
                exact = std::memcmp(whole, banded, rowBytes) == 0;
            }
        }
    }
    av_frame_free(&probe);
    return exact;
}

bool BandConverter::Convert(const AVFrame* frame, PictureBlock& rows, bool parallel,
                            ConvertedBands* told) {
    if (frame->width <= 0 || frame->height <= 0 || rows.Bits() == nullptr ||
        rows.Width() != frame->width || rows.Height() != frame->height) {
        return false;
    }
    std::uint8_t* const bits = rows.Bits();
    const int stride = rows.Stride();
    const Format format{frame->width, frame->height, frame->format};
    // The cut and its verdict hold for one size and pixel format, so a change drops both. The
    // check itself waits for the first parallel call, as a whole conversion does not need it.
    if (!(format == m_format)) {
        m_format = format;
        m_bandsVerified = false;
        m_bandsExact = false;
        // Bands of about kBandRows rows, at least one for every thread.
        const int bands =
            std::max(m_workers.Helpers() + 1, (frame->height + kBandRows / 2) / kBandRows);
        int bandRows = (frame->height + bands - 1) / bands;
        // Rounding up can leave fewer bands than planned. With at most four lanes, 1080 rows plan
        // 17 bands of 64, the last having 56 rows; 720 rows plan 11 bands of 66, which become 9 of
        // 80. The check key therefore counts the bands really cut.
        bandRows = (bandRows + kBandAlign - 1) / kBandAlign * kBandAlign;
        m_bandTop.clear();
        for (int top = 0; top < frame->height; top += bandRows)
            m_bandTop.push_back(top);
        m_bandTop.push_back(frame->height);
    }
    // Palette formats keep their palette in plane 1: never offset, never banded.
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    const bool banding =
        m_bandTop.size() > 2 && desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_PAL) == 0;
    if (!banding || !parallel)
        return ConvertWhole(frame, bits, stride);
    if (!m_bandsVerified) {
        m_bandsVerified = true;
        const BandChecks::Key key{frame->width, frame->height, frame->format,
                                  static_cast<int>(m_bandTop.size()) - 1};
        // Has to run before the real conversion, because the check uses `rows` as its scratch and
        // overwrites them.
        m_bandsExact = g_bandChecks.Matches(key, [&] { return BandsMatchWhole(frame, rows); });
    }
    return m_bandsExact ? ConvertBands(frame, bits, stride, told)
                        : ConvertWhole(frame, bits, stride);
}

bool BandConverter::SlicesMatchWhole(int width, int height, int format,
                                     const std::atomic<bool>& stop, bool& done) {
    // Failing to get a descriptor, a probe or memory counts as a finished answer of no; just a
    // raised `stop` clears `done`. The function is static and makes its own contexts, so it can
    // run on another thread while the converter works.
    done = true;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (desc == nullptr)
        return false;
    AVFrame* probe = NoiseLike(width, height, format);
    if (probe == nullptr)
        return false;
    // Bands of a few chroma rows and of more than kBandRows, in turn: the
    // cuts ConvertScaled makes are of such heights, at such rows. Heights of
    // both parities start at rows of both parities within the first rows,
    // and a second run, one chroma row on, cuts at the other parity: short
    // pictures are cut at every kind of row too.
    const int step = ChromaStep(desc);
    constexpr int kHeights[] = {1, 2, 3, 4, 32, 5, 33, 6, 65, 2, 7, 64};
    const int tallest = 65 * step;
    PictureBlock whole;
    PictureBlock band;
    SwsContext* context = nullptr;
    bool exact = whole.Allocate(width, height) && band.Allocate(width, std::min(tallest, height));
    if (exact && stop.load(std::memory_order_relaxed)) {
        done = false;
        exact = false;
    }
    if (exact) {
        SwsContext* wholeContext = nullptr;
        exact = ConvertSlice(probe, 0, height, wholeContext,
                             whole.Bits() + static_cast<std::size_t>(whole.Stride()) * (height - 1),
                             whole.Stride());
        sws_freeContext(wholeContext);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // The second run starts one entry further in the height list. With a chroma step of 2, the
    // first run cuts at rows 2, 6, 12, 20 and 84, the second at 4, 10, 18 and 82, so chroma rows
    // 1, 3, 6, 10, 42 and 2, 5, 9, 41 are covered.
    for (int run = 0; run < 2; ++run) {
        for (int first = 0, k = run; exact && first < height; ++k) {
            // Asked before each band, so whoever raises the flag and joins waits for about one
            // band, not for the whole comparison.
            if (stop.load(std::memory_order_relaxed)) {
                done = false;
                exact = false;
                break;
            }
            const int count = std::min(kHeights[k % std::size(kHeights)] * step, height - first);
            std::uint8_t* bandTop =
                band.Bits() + static_cast<std::size_t>(band.Stride()) * (count - 1);
            exact = ConvertSlice(probe, first, count, context, bandTop, band.Stride());
            for (int y = first; exact && y < first + count; ++y) {
                const std::uint8_t* a =
                    whole.Bits() + static_cast<std::size_t>(whole.Stride()) * (height - 1 - y);
                const std::uint8_t* b =
                    bandTop - static_cast<std::size_t>(band.Stride()) * (y - first);
                exact = std::memcmp(a, b, rowBytes) == 0;
            }
            first += count;
        }
    }
    sws_freeContext(context);
    av_frame_free(&probe);
    return exact;
}

void BandConverter::StopScaledCheck() {
    if (!m_sliceCheck.joinable())
        return;
    // The flag is lowered again after the join, so the next check does not stop at once. A check
    // cut short records nothing, and its format is checked anew when it comes back.
    m_stopSliceCheck = true;
    m_sliceCheck.join();
    m_stopSliceCheck = false;
}

void BandConverter::WaitForScaledCheck() {
    // The answer is then in g_bandChecks; m_slicesKnown takes it up at the next ConvertScaled.
    if (m_sliceCheck.joinable())
        m_sliceCheck.join();
}

bool BandConverter::ConvertScaled(const AVFrame* frame, PictureScaler& scaler,
                                  const PicturePlacement& at, ScaledPart& part) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (frame->width <= 0 || frame->height <= 0 || desc == nullptr ||
        (desc->flags & AV_PIX_FMT_FLAG_PAL) != 0 || !(at.scale > 0 && at.scale < 1.0)) {
        return false;
    }
    const int lanes = m_workers.Helpers() + 1;
    // `part` has been handed to the scaler from here on, so each later refusal also resets
    // part.at, keeping a half-made part from passing for a finished one.
    if (!scaler.BeginRows(frame->width, frame->height, at, part, lanes))
        return false;
    const Format format{frame->width, frame->height, frame->format};
    const BandChecks::Key key{frame->width, frame->height, frame->format, kAnyCut};
    if (!(format == m_sliceFormat)) {
        // Needed before m_sliceCheck is assigned below: assigning to a joinable std::thread ends
        // the process. It also lowers the stop flag, so a check made on this thread runs to its
        // end.
        StopScaledCheck();
        m_sliceFormat = format;
        m_cut.clear();
        m_slicesKnown = g_bandChecks.Known(key, m_slicesExact);
        if (!m_slicesKnown && m_checkAside) {
            // The first pictures of the size are made otherwise meanwhile.
            try {
                // The key is captured by value because the thread may outlive this call and its
                // frame. It reports through g_bandChecks alone and leaves the converter's own
                // flags to the calling thread.
                m_sliceCheck = std::thread([this, key] {
                    bool done = false;
                    const bool exact =
                        SlicesMatchWhole(key.width, key.height, key.format, m_stopSliceCheck, done);
                    if (done)
                        g_bandChecks.Record(key, exact);
                });
            } catch (const std::system_error&) {
                m_checkAside = false;  // no thread to be had: checked here, below
            }
        }
        // A thread that was started stays joinable even after it finishes, so this branch is taken
        // when none was wanted or none could be had.
        if (!m_slicesKnown && !m_sliceCheck.joinable()) {
            m_slicesExact = g_bandChecks.Matches(key, [&] {
                bool done = false;
                return SlicesMatchWhole(frame->width, frame->height, frame->format,
                                        m_stopSliceCheck, done);
            });
            m_slicesKnown = true;
        }
    }
    // Picks up the answer of a check running aside. Until it is there, each call ends in the
    // refusal below, and since m_sliceFormat is already set no second check is started.
    if (!m_slicesKnown)
        m_slicesKnown = g_bandChecks.Known(key, m_slicesExact);
    if (!m_slicesKnown || !m_slicesExact || !scaler.Averages()) {
        part.at = Rect{};
        return false;
    }
    if (m_cut.empty() || !(m_cutAt == at)) {
        // Runs of client rows over about kBandRows picture rows each, their
        // bands widened to whole chroma rows.
        m_cutAt = at;
        m_cut.clear();
        const int step = ChromaStep(desc);
        const int clientRows = scaler.ClientRows();
        int tallest = 1;
        for (int y = 0; y < clientRows;) {
            int first = 0;
            int last = 0;
            scaler.RowsUnder(y, first, last);
            // The top is rounded down to a chroma row: with a step of 2, first row 37 becomes 36.
            // A band starts with one client row whatever its height, so the loop moves on even
            // when a single client row covers more than kBandRows picture rows.
            ScaledBand band{y, y + 1, first / step * step, last};
            for (; band.clientLast < clientRows; ++band.clientLast) {
                scaler.RowsUnder(band.clientLast, first, last);
                if (last - band.top > kBandRows)
                    break;
                band.end = std::max(band.end, last);
            }
            // The end is rounded up to a chroma row but not past the picture: with a step of 2,
            // 101 becomes 102, yet stays 101 in a picture 101 rows high.
            band.end = std::min(frame->height, (band.end + step - 1) / step * step);
            tallest = std::max(tallest, band.end - band.top);
            m_cut.push_back(band);
            y = band.clientLast;
        }
        m_laneRows.resize(static_cast<std::size_t>(lanes));
        for (PictureBlock& rows : m_laneRows) {
            // Scratch that is wide and tall enough is kept from cut to cut. If a lane gets none,
            // the cut is dropped too, so the next call comes back here instead of converting into
            // missing rows.
            if ((rows.Width() != frame->width || rows.Height() < tallest) &&
                !rows.Allocate(frame->width, tallest)) {
                m_cut.clear();
                part.at = Rect{};
                return false;
            }
        }
    }
    const int count = static_cast<int>(m_cut.size());
    std::vector<char> ok(static_cast<std::size_t>(count), 1);
    const std::function<void(int, int)> job = [&](int i, int lane) {
        if (i >= count)
            return;
        const ScaledBand& band = m_cut[static_cast<std::size_t>(i)];
        PictureBlock& rows = m_laneRows[static_cast<std::size_t>(lane)];
        const int n = band.end - band.top;
        // Counted from this band's n rows, not from the scratch's height, so the band fills the
        // rows from Bits() up and can be described to the scaler as a picture of n rows.
        std::uint8_t* top = rows.Bits() + static_cast<std::size_t>(rows.Stride()) * (n - 1);
        if (!ConvertSlice(frame, band.top, n, LaneContext(lane, n), top, rows.Stride())) {
            ok[static_cast<std::size_t>(i)] = 0;
            return;
        }
        // Lanes write into the same `part` at once; the cut gives each band its own run of client
        // rows, with no row in two runs.
        scaler.ScaleFromBand(PictureRows{rows.Bits(), frame->width, n, rows.Stride(), 0}, band.top,
                             part, lane, band.clientFirst, band.clientLast);
    };
    m_workers.Run(count, job);
    if (std::all_of(ok.begin(), ok.end(), [](char b) { return b != 0; }))
        return true;
    // One failed band leaves a gap among the client rows, so the whole part is given up.
    part.at = Rect{};
    return false;
}
