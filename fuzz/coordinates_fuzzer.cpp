// The coordinates loader on any file, and everything a loaded value reaches:
// the paint with every figure shown, the pointer readout, the printed page,
// the flight fit and the three exports. Built with the undefined-behaviour
// sanitizer, an overflow anywhere on the way is a finding.
#include "files/coordinates_file.h"
#include "files/results_export.h"
#include "fuzz_support.h"
#include "headless/scripted_platform.h"
#include "view/view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TemporaryInput input(data, size, ".###");
    if (!input.ok())
        return 0;
    ScriptedPlatform platform;
    platform.strict = false;  // the flight times dialog opens unanswered
    CVorView view(platform);
    for (int k = 0; k < kMaxFigures; ++k)
        view.m_figureVisible[k] = 1;
    LoadCoordinatesFile(view, input.path());
    view.m_activeFigure = kMaxFigures - 1;

    TouchingCanvas canvas;
    view.FullRedraw();
    view.OnDraw(canvas);
    view.OnMouseMove(0, Point{100, 100});
    view.OnPrint(canvas, 203);
    view.OnTrayCubic();
    view.OnDraw(canvas);
    bool scaleFallback = false;
    std::string text = FormatDataText(view, scaleFallback);
    text += FormatPlot(view);
    text += FormatRealCoordinatesText(view);
    text += FormatCoordinatesFile(view);
    canvas.sum += text.size();
    return 0;
}
