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

void BandWorkers::TakeBands(std::uint64_t job, int bands,
                            const std::function<void(int, int)>& work, int lane) {
    std::uint64_t claim = m_claim.load(std::memory_order_acquire);
    for (;;) {
        const int band = static_cast<int>(claim & 0xffffffffu);
        if ((claim >> 32) != (job & 0xffffffffu) || band >= bands)
            return;
        if (!m_claim.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel))
            continue;  // `claim` reloaded
        work(band, lane);
        if (m_left.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // The last band: the caller may be waiting (under the lock, so
            // that it cannot miss this between its check and its wait).
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done.notify_one();
        }
        claim = m_claim.load(std::memory_order_acquire);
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
        // The job's work stays valid while a band of it is taken: the caller
        // returns only once every band has.
        const std::function<void(int, int)>* work = m_work;
        const int bands = m_bands;
        lock.unlock();
        if (work != nullptr)
            TakeBands(seen, bands, *work, lane);
        lock.lock();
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
    std::uint64_t job = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        job = ++m_job;
        m_work = &work;
        m_bands = bands;
        m_left.store(bands, std::memory_order_relaxed);
        m_claim.store((job & 0xffffffffu) << 32, std::memory_order_release);
    }
    // As many helpers as there are bands beside the caller's, no more.
    const int woken = std::min(wanted, static_cast<int>(m_threads.size()));
    if (woken >= static_cast<int>(m_threads.size()))
        m_wake.notify_all();
    else
        for (int i = 0; i < woken; ++i)
            m_wake.notify_one();
    TakeBands(job, bands, work, 0);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_left.load(std::memory_order_acquire) == 0; });
    m_work = nullptr;
}
