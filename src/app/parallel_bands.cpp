#include "app/parallel_bands.h"

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>

void RunBands(int bands, const std::function<void(int)>& work) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = std::min(bands - 1, pool->maxThreadCount());
    if (helpers <= 0) {
        for (int i = 0; i < bands; ++i)
            work(i);
        return;
    }
    std::atomic<int> next{0};
    auto share = [&] {
        for (int i = next++; i < bands; i = next++)
            work(i);
    };
    // Only helpers that find a free thread at once take part, so a busy
    // pool never makes this thread wait for work it could do itself.
    QSemaphore done;
    int started = 0;
    for (int i = 0; i < helpers; ++i) {
        if (!pool->tryStart([&] {
                share();
                done.release();
            }))
            break;
        ++started;
    }
    share();
    done.acquire(started);
}
