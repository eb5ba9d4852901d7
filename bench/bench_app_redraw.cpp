// A full redraw of the view onto its retained surface: a 1920 x 1080 still
// picture with 25 visible figures and 25 visible trajectories of 300 points,
// against a bare QPainter::drawImage of the same picture onto the same
// surface. Also the picture drawn through a flipped QImage wrapper (the
// general path of the Qt canvas) for comparison with the direct conversion
// the surface gets.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/qt_canvas.h"
#include "base/c_locale.h"
#include "headless/scripted_platform.h"
#include "view/view.h"

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

// Picture bytes as the view holds them: bottom-up blue-green-red rows.
std::vector<std::uint8_t> MakePictureBytes() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * kW + x) * 3];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x + y);
        }
    return bytes;
}

const std::vector<std::uint8_t>& PictureBytes() {
    static const std::vector<std::uint8_t> bytes = MakePictureBytes();
    return bytes;
}

// The overlay that is visible: figures, trajectories, or both.
enum Overlay { kNoOverlay = 0, kFigures = 1, kTrajectories = 2, kBoth = 3 };

struct BusyView {
    ScriptedPlatform platform;
    std::unique_ptr<CVorView> view;
    explicit BusyView(int overlay = kBoth) {
        platform.desktop = Rect{0, 0, kW, kH};
        platform.client = Rect{0, 0, kW, kH};
        view = std::make_unique<CVorView>(platform);
        CVorView& v = *view;
        v.m_pixels.reset(new std::uint8_t[PictureBytes().size()]);
        std::memcpy(v.m_pixels.get(), PictureBytes().data(), PictureBytes().size());
        v.m_imageWidth = kW;
        v.m_imageHeight = kH;
        v.m_sourceKind = SourceKind::Bmp;
        for (int k = 0; k < 25; ++k) {
            for (int i = 0; i < 21; ++i)
                v.m_figures[k][i] = Point{60 + 70 * k + 3 * i, 900 - 30 * i};
            v.m_figureVisible[k] = (overlay & kFigures) ? 1 : 0;
            for (int i = 0; i < 300; ++i)
                // One point a frame along a smooth path, as a marked joint moves.
                v.m_trajectories[k][i] =
                    Point{20 + 6 * i, 100 + 30 * k + static_cast<int>(150 * std::sin(i / 20.0))};
            v.m_trajectoryMax[k] = (overlay & kTrajectories) ? 300 : 0;
            v.m_trajectoryCount[k] = (overlay & kTrajectories) ? 300 : 0;
            v.m_trajectoryVisible[k] = (overlay & kTrajectories) ? 1 : 0;
        }
        v.m_cgHidden = 0;
    }
};

void BM_BareDrawImageBgr(benchmark::State& state) {
    QImage surface(kW, kH, QImage::Format_RGB32);
    // The same picture upright, as a 24-bit image of its own.
    QImage picture(kW, kH, QImage::Format_BGR888);
    for (int y = 0; y < kH; ++y)
        std::memcpy(picture.scanLine(y),
                    &PictureBytes()[static_cast<std::size_t>(kH - 1 - y) * kW * 3], kW * 3);
    for (auto _ : state) {
        QPainter p(&surface);
        p.drawImage(0, 0, picture);
        p.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_BareDrawImageBgr)->Unit(benchmark::kMillisecond);

void BM_BareDrawImageRgb32(benchmark::State& state) {
    QImage surface(kW, kH, QImage::Format_RGB32);
    QImage picture(kW, kH, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (auto _ : state) {
        QPainter p(&surface);
        p.drawImage(0, 0, picture);
        p.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_BareDrawImageRgb32)->Unit(benchmark::kMillisecond);

void BM_FlippedWrapperDraw(benchmark::State& state) {
    QImage surface(kW, kH, QImage::Format_RGB32);
    const std::uint8_t* bits = PictureBytes().data();
    for (auto _ : state) {
        QPainter p(&surface);
        const QImage rows(bits, kW, kH, kW * 3, QImage::Format_BGR888);
        p.translate(0, kH);
        p.scale(1, -1);
        p.drawImage(0, 0, rows);
        p.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_FlippedWrapperDraw)->Unit(benchmark::kMillisecond);

// Argument: the visible overlay (3: 25 figures and 25 trajectories).
void BM_FullRedraw25Figures25Trajectories(benchmark::State& state) {
    BusyView busy(static_cast<int>(state.range(0)));
    QImage surface(kW, kH, QImage::Format_RGB32);
    MarkerStamps stamps;  // kept from paint to paint, as the view widget keeps them
    for (auto _ : state) {
        busy.view->FullRedraw(true);
        QPainter p(&surface);
        p.setClipRect(surface.rect());
        ScreenCanvas canvas(p, &stamps);
        busy.view->OnDraw(canvas);
        p.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_FullRedraw25Figures25Trajectories)
    ->Arg(kBoth)
    ->Arg(kNoOverlay)
    ->Arg(kFigures)
    ->Arg(kTrajectories)
    ->Unit(benchmark::kMillisecond);

// The picture larger than the view, as phone films and photos are: a full
// redraw into a 1280 x 720 view with 25 figures. Argument 0: the view
// transform (0: 1:1 at the top-left corner, the picture cut as it always
// was drawn; 1: fitted, 2/3 of the picture's pixels; 2: 4x about the
// centre). Argument 1: 0 = the same picture and transform as the paint
// before (the scaled picture is kept), 1 = a new picture every time (as a
// step: the scaled picture is made again).
void BM_RedrawAtZoom(benchmark::State& state) {
    constexpr int kViewW = 1280, kViewH = 720;
    BusyView busy(kFigures);
    busy.platform.client = Rect{0, 0, kViewW, kViewH};
    CVorView& v = *busy.view;
    v.PictureChanged(true);
    const ViewTransform fit = v.m_viewTransform;
    switch (state.range(0)) {
        case 0:
            v.m_viewTransform = ViewTransform{};
            break;
        case 1:
            break;
        default:
            v.m_viewTransform = ZoomAbout(fit, 4.0, kViewW / 2.0, kViewH / 2.0, kW, kH,
                                          busy.platform.client, PictureKind::Still);
            break;
    }
    const bool newPicture = state.range(1) != 0;
    QImage surface(kViewW, kViewH, QImage::Format_RGB32);
    MarkerStamps stamps;
    for (auto _ : state) {
        if (newPicture)
            ++v.m_pictureVersion;
        v.FullRedraw(true);
        QPainter p(&surface);
        p.setClipRect(surface.rect());
        ScreenCanvas canvas(p, &stamps);
        v.OnDraw(canvas);
        p.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.SetLabel(FormatCLocale("scale %.3f", v.m_viewTransform.scale));
}
BENCHMARK(BM_RedrawAtZoom)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
