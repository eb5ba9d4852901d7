// A few helper threads kept for work split into bands (rows of a picture):
// the caller takes bands too and returns when every band is done. The
// threads start with the first job that has more than one band and wait,
// without spinning, between jobs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BandWorkers {
public:
    // At most `helpers` threads beside the caller's, and no more than the
    // other cores.
    explicit BandWorkers(int helpers);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int Helpers() const { return m_most; }
    // Calls work(band) once for every band in [0, bands), on the helpers and
    // on the calling thread; returns when all have returned. Bands run on
    // the caller alone when no thread can be had. One job at a time: called
    // from one thread only.
    void Run(int bands, const std::function<void(int)>& work);
    // The same, telling each band the lane it runs on: 0 for the calling
    // thread, 1 to Helpers() for the helpers, so that work on one lane can
    // share scratch memory.
    void Run(int bands, const std::function<void(int band, int lane)>& work);

private:
    void Loop(int lane);
    // Takes bands of job `job` until none is left (or another job is under
    // way), on lane `lane`; no lock held.
    void TakeBands(std::uint64_t job, int bands, const std::function<void(int, int)>& work,
                   int lane);

    int m_most = 0;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;  // to the helpers: a job, or quit
    std::condition_variable m_done;  // to the caller: the last band has returned
    // Under m_mutex: the job the helpers are woken for.
    const std::function<void(int, int)>* m_work = nullptr;
    int m_bands = 0;
    std::uint64_t m_job = 0;
    bool m_quit = false;
    // Bands are taken and given back without the lock: the job's number
    // (high half) and its next band (low half), so that a helper woken late
    // takes no band of a later job; and the bands not yet returned.
    std::atomic<std::uint64_t> m_claim{0};
    std::atomic<int> m_left{0};
};
