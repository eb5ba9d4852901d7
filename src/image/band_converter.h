// Conversion of decoded film pictures to bottom-up BGR rows with swscale,
// split into horizontal bands converted in parallel. Each band is converted
// as a picture of its own, which for a same-size conversion gives the same
// bytes as converting the whole picture at once; the first picture of every
// format is converted both ways and compared, and a format for which the two
// differ is converted whole from then on. While the film's decoder works on
// another thread the bands only compete with it for memory: the caller then
// asks for a whole conversion.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct AVFrame;
struct SwsContext;

class BandConverter {
public:
    BandConverter();
    ~BandConverter();
    BandConverter(const BandConverter&) = delete;
    BandConverter& operator=(const BandConverter&) = delete;

    // Writes `frame` (width x height) into `bits`: bottom-up rows of blue,
    // green, red, `stride` bytes each, in bands when `parallel`. False when
    // the format cannot be converted.
    bool Convert(const AVFrame* frame, std::uint8_t* bits, int stride, bool parallel);

private:
    struct Format {
        int width = 0;
        int height = 0;
        int pixelFormat = -1;
        friend bool operator==(const Format&, const Format&) = default;
    };
    bool ConvertWhole(const AVFrame* frame, std::uint8_t* bits, int stride);
    bool ConvertBands(const AVFrame* frame, std::uint8_t* bits, int stride);
    void RunOnWorkers(const std::function<void(int)>& band, int bands);
    void WorkerLoop(int index);

    Format m_format;
    bool m_bandsVerified = false;  // the check has run for m_format
    bool m_bandsExact = false;
    SwsContext* m_whole = nullptr;
    std::vector<SwsContext*> m_bands;
    std::vector<int> m_bandTop;  // first row of each band, plus the height

    // Workers 1..n-1; band 0 runs on the calling thread.
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int)>* m_job = nullptr;
    int m_jobBands = 0;
    std::uint64_t m_generation = 0;
    int m_pending = 0;
    bool m_stop = false;
};
