#include "image/band_workers.h"

#include <algorithm>
#include <system_error>

BandWorkers::BandWorkers(int helpers)
    : m_most(std::clamp(helpers, 0,
                        static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) - 1)) {}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void BandWorkers::TakeBands(std::unique_lock<std::mutex>& lock, int lane) {
    while (m_work != nullptr && m_next < m_bands) {
        const int band = m_next++;
        ++m_running;
        const std::function<void(int, int)>& work = *m_work;
        lock.unlock();
        work(band, lane);
        lock.lock();
        if (--m_running == 0 && m_next >= m_bands)
            m_done.notify_all();
    }
}

void BandWorkers::Loop(int lane) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_quit || m_job != seen; });
        if (m_quit)
            return;
        seen = m_job;
        TakeBands(lock, lane);
    }
}

void BandWorkers::Run(int bands, const std::function<void(int)>& work) {
    Run(bands, std::function<void(int, int)>([&work](int band, int) { work(band); }));
}

void BandWorkers::Run(int bands, const std::function<void(int, int)>& work) {
    if (bands <= 0)
        return;
    const int wanted = bands - 1 < m_most ? bands - 1 : m_most;
    while (static_cast<int>(m_threads.size()) < wanted) {
        try {
            const int lane = static_cast<int>(m_threads.size()) + 1;
            m_threads.emplace_back([this, lane] { Loop(lane); });
        } catch (const std::system_error&) {
            break;  // fewer helpers: the caller takes more bands
        }
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_work = &work;
    m_bands = bands;
    m_next = 0;
    m_running = 0;
    ++m_job;
    if (wanted > 0)
        m_wake.notify_all();
    TakeBands(lock, 0);
    m_done.wait(lock, [&] { return m_running == 0 && m_next >= m_bands; });
    m_work = nullptr;
}
