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
    QSemaphore done;
    for (int i = 0; i < helpers; ++i) {
        pool->start([&] {
            share();
            done.release();
        });
    }
    share();
    done.acquire(helpers);
}
