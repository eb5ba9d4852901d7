// Whole-process step benchmark: a forward step ("Avance", the Space key) in
// the real window on the offscreen platform, from the key event to the
// finished paint of the view, against the replay runner's step on the same
// files in a view of the same size on a desktop of the same size (so both
// show the picture at the same scale and redraw the same area), on a 1080p
// film and on a 1080p JPEG sequence. The runs alternate; each time is the
// median of the rounds, each ratio the median of the rounds' ratios.
//
// Usage: bench_app_step [ROUNDS]   (makes its inputs with ffmpeg)
// KVX_STEP_DETAIL=1 splits the window's time; KVX_PERF_CONTROL (below)
// limits a profile to the window's steps.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/main_frame.h"
#include "app/view_widget.h"
#include "app/vor_app.h"
#include "view/commands.h"
#include "view/view.h"

namespace {

// The desktop both sides step on: the offscreen platform's one screen, and
// the replay runner's "screen" (the window's desktop). The view's full
// redraw covers the desktop's rectangle, so on a screen smaller than the
// window (the offscreen platform's own is 800 x 800) the window would draw
// only part of every new picture.
constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1200;

constexpr int kSteps = 50;
constexpr int kPictures = kSteps + 10;

bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// With KVX_PERF_CONTROL naming the control fifo of a `perf record -D -1
// --control fifo:FIFO` run, the profile covers the window's steps alone (of
// the inputs whose path ends in KVX_PERF_ONLY, when it is set, as opened).
void PerfControl(const char* command) {
    if (const char* fifo = std::getenv("KVX_PERF_CONTROL")) {
        if (std::FILE* f = std::fopen(fifo, "w")) {
            std::fprintf(f, "%s\n", command);
            std::fclose(f);
        }
    }
}

// Lets the window paint until `done` holds (at most 5 s).
template <typename Done>
bool WaitUntil(Done done) {
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return done();
}

// Whatever the view had pending is on the screen: one paint asked for and
// waited for (a widget shown always gets the paint it asks for).
bool Settle(CViewWidget* view) {
    view->PaintPending();
    const int before = view->ScreenPaints();
    view->update();
    return WaitUntil([&] { return view->ScreenPaints() > before; });
}

// The machine's load average over the last minute; -1 where it is not known.
double LoadAverage() {
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// How the picture is shown while stepping: as it opens (1:1 when it fits),
// at 1:1 ("Tamaño real"), fitted, or at about 4x about the centre.
enum class Zoom { AsOpened, ActualSize, Fit, Four };

// The window: opens `path`, then kSteps forward steps; ms per step. The
// view's size goes to `client` when given.
double WindowStep(const QString& folder, const QString& path, Zoom zoom = Zoom::AsOpened,
                  const char* rect = "0000 0000 1920 1200", QSize* client = nullptr) {
    QFile ini(folder + "/window.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return -1;
    ini.write(QString("[Window%20size]\nRect=%1\n").arg(rect).toUtf8());
    ini.close();
    CVorApp app(folder + "/window.ini");
    if (!app.InitInstance({"kinovex", path}))
        return -1;
    CMainFrame* frame = app.MainFrame();
    frame->showNormal();
    frame->activateWindow();
    if (!QTest::qWaitForWindowActive(frame))
        return -1;
    CViewWidget* view = frame->ViewWidget();
    if (!Settle(view))
        return -1;
    if (client != nullptr)
        *client = view->size();
    CVorView* v = frame->View();
    if (zoom == Zoom::ActualSize || zoom == Zoom::Four)
        frame->OnCommand(cmd::kActualSize);
    if (zoom == Zoom::Fit)
        frame->OnCommand(cmd::kFitWindow);
    if (zoom == Zoom::Four) {
        // 1.25 to the 6th of 1:1 (3.8x) about the centre.
        v->OnMouseWheel(6, Point{view->width() / 2, view->height() / 2});
        view->PaintPending();
    }
    if (!Settle(view))
        return -1;
    const char* only = std::getenv("KVX_PERF_ONLY");
    const bool profiled = only == nullptr || (zoom == Zoom::AsOpened && path.endsWith(only));
    if (profiled)
        PerfControl("enable");
    QElapsedTimer timer;
    timer.start();
    qint64 handlerNs = 0;
    for (int i = 0; i < kSteps; ++i) {
        const int before = view->ScreenPaints();
        QElapsedTimer handler;
        handler.start();
        QTest::keyClick(view, Qt::Key_Space);
        handlerNs += handler.nsecsElapsed();
        WaitUntil([&] { return view->ScreenPaints() != before; });
    }
    const double ms = timer.nsecsElapsed() / 1e6 / kSteps;
    if (profiled)
        PerfControl("disable");
    if (std::getenv("KVX_STEP_DETAIL") != nullptr)
        std::fprintf(stderr, "  key and handler with the surface paint %.2f ms, screen %.2f ms\n",
                     handlerNs / 1e6 / kSteps, ms - handlerNs / 1e6 / kSteps);
    if (frame->View()->m_videoFrame != kSteps && frame->View()->m_sourceKind == SourceKind::Film)
        std::fprintf(stderr, "window film at frame %d\n", frame->View()->m_videoFrame);
    app.ExitInstance();
    return ms;
}

// The replay runner: the same opening and steps in a view of `client`; ms
// per step from the difference between a run with the steps and one without.
double ReplayStep(const QString& replay, const QString& folder, const QString& path,
                  const QSize& client) {
    auto script = [&](int steps) {
        const QString name = folder + QString("/steps%1.kvs").arg(steps);
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        // The window's desktop, whatever platform it runs on.
        const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
        f.write(QString("screen %1 %2\n").arg(desktop.width()).arg(desktop.height()).toUtf8());
        f.write(QString("resize %1 %2\n").arg(client.width()).arg(client.height()).toUtf8());
        f.write(("answer OpenGraphic ok path=\"" + path + "\"\ncmd 32804\n").toUtf8());
        for (int i = 0; i < steps; ++i)
            f.write("key Space\n");
        f.write("end\n");
        return name;
    };
    const QString none = script(0), all = script(kSteps);
    QElapsedTimer timer;
    timer.start();
    if (!Run(replay, {none}))
        return -1;
    const qint64 base = timer.nsecsElapsed();
    timer.restart();
    if (!Run(replay, {all}))
        return -1;
    return (timer.nsecsElapsed() - base) / 1e6 / kSteps;
}

}  // namespace


// The offscreen platform with one screen of the desktop's size (its own is
// 800 x 800), unless another platform was asked for.
std::string OffscreenPlatform() {
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    if (asked != nullptr && std::string(asked) != "offscreen")
        return asked;
    const std::string config =
        QDir::tempPath().toStdString() + "/kvx-step-screen-" + std::to_string(getpid()) + ".json";
    if (std::FILE* f = std::fopen(config.c_str(), "w")) {
        std::fprintf(f,
                     "{\"screens\": [{\"name\": \"desktop\", \"x\": 0, \"y\": 0, "
                     "\"width\": %d, \"height\": %d, \"logicalDpi\": 96, \"dpr\": 1}]}\n",
                     kDesktopWidth, kDesktopHeight);
        std::fclose(f);
    }
    return "offscreen:configfile=" + config;
}

int main(int argc, char** argv) {
    const std::string platform = OffscreenPlatform();
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    QApplication qt(argc, argv);
    if (const std::size_t at = platform.find("configfile="); at != std::string::npos)
        std::remove(platform.substr(at + 11).c_str());
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    if (desktop.size() != QSize(kDesktopWidth, kDesktopHeight)) {
        std::fprintf(stderr, "the screen is %dx%d, not %dx%d: the window may be cut\n",
                     desktop.width(), desktop.height(), kDesktopWidth, kDesktopHeight);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString replay = KVX_REPLAY_PATH;

    // A folder whose path names no picture type.
    std::unique_ptr<QTemporaryDir> dir;
    do {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/kvx-step-XXXXXX");
    } while (dir->path().toLower().contains("avi") || dir->path().toLower().contains("jpg") ||
             dir->path().toLower().contains("bmp"));
    const QString folder = dir->path();
    const QString film = folder + "/vuelo.avi";
    const QString first = folder + "/paso001.jpg";
    const QString frames = QString::number(kPictures);
    if (!Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25",
                        "-frames:v", frames, "-c:v", "mpeg4", "-q:v", "4", film}) ||
        !Run("ffmpeg",
             {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25",
              "-frames:v", frames, "-q:v", "3", "-start_number", "1", folder + "/paso%03d.jpg"})) {
        std::fprintf(stderr, "ffmpeg could not make the inputs\n");
        return 1;
    }

    struct Input {
        const char* name;
        QString path;
    };
    for (const Input& in :
         {Input{"1080p film (MPEG-4 AVI)", film}, Input{"1080p JPEG sequence", first}}) {
        std::vector<double> window, headless, ratios;
        const double loadBefore = LoadAverage();
        for (int r = 0; r < rounds; ++r) {
            QSize client;
            window.push_back(WindowStep(folder, in.path, Zoom::AsOpened, "0000 0000 1920 1200",
                                        &client));
            headless.push_back(ReplayStep(replay, folder, in.path, client));
            if (headless.back() > 0)
                ratios.push_back(window.back() / headless.back());
        }
        // The ratio is the median of the rounds' own ratios: a round slowed
        // by the machine's other work slows both sides of it.
        std::printf("%-26s window %6.2f ms/step  replay %6.2f ms/step  ratio %.2f  (load %.1f..%.1f)\n",
                    in.name, Median(window), Median(headless), Median(ratios), loadBefore,
                    LoadAverage());
    }

    // The 1080p film in a window smaller than it (1280 x 800): stepping at
    // 1:1 (the picture cut, as it was always shown) against stepping fitted
    // and at about 4x, where every step scales the new picture.
    struct Shown {
        const char* name;
        Zoom zoom;
    };
    std::vector<double> base;
    for (int r = 0; r < rounds; ++r)
        base.push_back(WindowStep(folder, film, Zoom::ActualSize, "0000 0000 1280 0800"));
    const double b = Median(base);
    std::printf("%-26s window %6.2f ms/step\n", "1080p film, 1:1 in 1280", b);
    for (const Shown& shown : {Shown{"1080p film, fit in 1280", Zoom::Fit},
                               Shown{"1080p film, 3.8x in 1280", Zoom::Four}}) {
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r)
            times.push_back(WindowStep(folder, film, shown.zoom, "0000 0000 1280 0800"));
        const double m = Median(times);
        std::printf("%-26s window %6.2f ms/step  ratio to 1:1 %.2f\n", shown.name, m,
                    b > 0 ? m / b : 0.0);
    }
    return 0;
}
