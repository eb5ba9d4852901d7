#include "app/parallel_bands.h"

#include <QCoreApplication>
#include <QThread>

#include "image/band_workers.h"

namespace {
// Converting and copying picture rows is bound by memory: beyond a few
// threads more of them only add wake-ups.
constexpr int kBandHelpers = 6;
}  // namespace

void RunBands(int bands, const std::function<void(int)>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (bands <= 1 || app == nullptr || QThread::currentThread() != app->thread()) {
        for (int i = 0; i < bands; ++i)
            work(i);
        return;
    }
    // Kept from job to job: a helper is woken, not started, and the caller
    // waits for the bands, not for helpers that come too late to take one.
    static BandWorkers workers(kBandHelpers);
    workers.Run(bands, work);
}
