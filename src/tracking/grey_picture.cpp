#include "tracking/grey_picture.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

#include <opencv2/core.hpp>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KVX_GREY_AVX2 1
#endif

#include "base/picture_budget.h"
#include "base/sanitizers.h"

#if KVX_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace {

std::once_flag g_threadsSet;

// ITU-R BT.601 luma in 15-bit fixed point, rounded to nearest: the weights
// and rounding of OpenCV's BGR-to-grey conversion, byte for byte (checked
// on every colour by the tests), which the trackers were tuned on.
constexpr int kBlue = 3735;
constexpr int kGreen = 19235;
constexpr int kRed = 9798;
constexpr int kShift = 15;
constexpr int kHalf = 1 << (kShift - 1);

inline std::uint8_t Luma(const std::uint8_t* bgr) {
    return static_cast<std::uint8_t>((bgr[0] * kBlue + bgr[1] * kGreen + bgr[2] * kRed + kHalf) >>
                                     kShift);
}

void GreyRowPlain(const std::uint8_t* bgr, std::uint8_t* grey, int from, int width) {
    for (int x = from; x < width; ++x)
        grey[x] = Luma(bgr + 3 * x);
}

void GreyRowAnyCpu(const std::uint8_t* bgr, std::uint8_t* grey, int width) {
    GreyRowPlain(bgr, grey, 0, width);
}

#if defined(KVX_GREY_AVX2)
// Eight pixels at a time, in two lanes of four: each lane's bytes are spread
// into (blue, green) and (red, 1) pairs of 16-bit words, and one
// multiply-add of each pair against (kBlue, kGreen) and (kRed, kHalf) gives
// the 32-bit sums. Written out by hand: the plain loop, vectorized by the
// compiler, takes twice as long (its three-byte deinterleave alone costs
// more shuffles than all of this), slower than OpenCV's own conversion.
struct LumaLanes {
    __m256i blueGreen, redOne, one, blueGreenWeights, redHalfWeights;
};

__attribute__((target("avx2"))) inline __m256i EightLumas(const std::uint8_t* bgr,
                                                          const LumaLanes& k) {
    // Pixels 0-3 in the low lane, 4-7 in the high lane (12 bytes each used).
    const __m256i pixels = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 12)), 1);
    const __m256i bg = _mm256_shuffle_epi8(pixels, k.blueGreen);
    const __m256i r1 = _mm256_or_si256(_mm256_shuffle_epi8(pixels, k.redOne), k.one);
    const __m256i sums = _mm256_add_epi32(_mm256_madd_epi16(bg, k.blueGreenWeights),
                                          _mm256_madd_epi16(r1, k.redHalfWeights));
    return _mm256_srli_epi32(sums, kShift);
}

__attribute__((target("avx2"))) void GreyRowAvx2(const std::uint8_t* bgr, std::uint8_t* grey,
                                                 int width) {
    LumaLanes k;
    k.blueGreen = _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1,  //
                                   0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
    k.redOne = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1,  //
                                2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    k.one = _mm256_set1_epi32(1 << 16);
    k.blueGreenWeights = _mm256_set1_epi32((kGreen << 16) | kBlue);
    k.redHalfWeights = _mm256_set1_epi32((kHalf << 16) | kRed);
    // The packs below interleave the four results' lanes; this puts the
    // 32 bytes back in pixel order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    // 32 pixels a round; its last load ends 4 bytes past the round's 96, so
    // a round runs only while that stays inside the row.
    for (; (x + 32) * 3 + 4 <= width * 3; x += 32) {
        const std::uint8_t* p = bgr + static_cast<std::ptrdiff_t>(x) * 3;
        const __m256i a = EightLumas(p, k);
        const __m256i b = EightLumas(p + 24, k);
        const __m256i c = EightLumas(p + 48, k);
        const __m256i d = EightLumas(p + 72, k);
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(grey + x),
                            _mm256_permutevar8x32_epi32(bytes, order));
    }
    GreyRowPlain(bgr, grey, x, width);
}

#endif

using GreyRowFunction = void (*)(const std::uint8_t* bgr, std::uint8_t* grey, int width);

// The fastest row conversion this processor runs, chosen once.
GreyRowFunction FastestGreyRow() {
    static const GreyRowFunction chosen = [] {
#if defined(KVX_GREY_AVX2)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2"))
            return &GreyRowAvx2;
#endif
        return &GreyRowAnyCpu;
    }();
    return chosen;
}

// Upright rows [range.start, range.end) of the grey picture from the
// bottom-up source rows they come from.
class GreyRows : public cv::ParallelLoopBody {
public:
    GreyRows(const std::uint8_t* bits, int stride, GreyPicture& grey)
        : m_row(FastestGreyRow()), m_bits(bits), m_stride(stride), m_grey(grey) {}

    void operator()(const cv::Range& range) const override {
        Acquire(&m_fork);
        for (int y = range.start; y < range.end; ++y) {
            const std::size_t source = static_cast<std::size_t>(m_grey.height - 1 - y);
            m_row(m_bits + source * static_cast<std::size_t>(m_stride),
                  m_grey.bytes.data() + static_cast<std::size_t>(y) * m_grey.width, m_grey.width);
        }
        Release(&m_join);
    }

    // OpenCV's pool (TBB here) hands the rows to its threads and waits for
    // them in code the thread sanitizer does not see: these tell it of the
    // hand-over before the rows and of the wait after them, so that it
    // still checks the rows' own accesses.
    void Fork() const { Release(&m_fork); }
    void Join() const { Acquire(&m_join); }

private:
#if KVX_THREAD_SANITIZER
    static void Acquire(const char* at) {
        __tsan_acquire(const_cast<char*>(at));
    }
    static void Release(const char* at) {
        __tsan_release(const_cast<char*>(at));
    }
#else
    static void Acquire(const char*) {}
    static void Release(const char*) {}
#endif

    GreyRowFunction m_row;
    const std::uint8_t* m_bits;
    int m_stride;
    GreyPicture& m_grey;
    [[maybe_unused]] char m_fork = 0;  // the addresses the sanitizer's hand-overs are tied to
    [[maybe_unused]] char m_join = 0;
};

// OpenCV's own split for its colour conversions: a stripe per 64 Ki pixels.
constexpr double kPixelsPerStripe = 1 << 16;

}  // namespace

void UseTrackingThreads() {
    std::call_once(g_threadsSet, [] { cv::setNumThreads(kTrackingThreads); });
}

GreyPicture GreyFromBottomUpBgr(const std::uint8_t* bits, int width, int height, int stride) {
    UseTrackingThreads();
    GreyPicture grey;
    if (bits == nullptr || !FitsPictureBudget(width, height, 3) || stride < width * 3)
        return grey;
    grey.width = width;
    grey.height = height;
    grey.bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const GreyRows rows(bits, stride, grey);
    const double stripes = static_cast<double>(width) * height / kPixelsPerStripe;
    if (stripes < 2.0) {
        rows(cv::Range(0, height));
        return grey;
    }
    rows.Fork();
    cv::parallel_for_(cv::Range(0, height), rows, stripes);
    rows.Join();
    return grey;
}
