// The recovery file's reader on any text, and everything a restored value
// reaches: the paint with every figure shown, the pointer readout, clicks
// and the landmark and trajectory steps, the printed pages, the flight fit
// and the exports. A text that restores is written again, and that writing
// must restore to the same writing: nothing is lost on the way. Texts naming
// a picture or film are skipped (the reader would open it).
//
// An input that begins with the text's header is taken whole; any other is
// read as lines "field values" written over the fields of a fresh view's
// text, so that most inputs are whole texts with a few values changed.
#include <cstdlib>
#include <sstream>
#include <string>

#include "files/coordinates_file.h"
#include "files/results_export.h"
#include "fuzz_support.h"
#include "headless/scripted_platform.h"
#include "view/session_state.h"
#include "view/view.h"

namespace {

bool NamesAPath(const std::string& text) {
    const std::string field = "\nsource.openPath ";
    for (std::size_t at = text.find(field); at != std::string::npos;
         at = text.find(field, at + 1)) {
        const std::size_t value = at + field.size();
        if (text.compare(value, 2, "-\n") != 0 && text.compare(value, 2, "- ") != 0)
            return true;
    }
    return false;
}

// A fresh view's text with the fields named in `edits` (a line each, name
// and values) written over; fields the text lacks are added before its end.
std::string EditedFreshText(const std::string& edits) {
    static const std::string fresh = [] {
        ScriptedPlatform platform;
        CVorView view(platform);
        return FormatSessionState(view);
    }();
    std::string text = fresh;
    std::istringstream in(edits);
    std::string line;
    while (std::getline(in, line)) {
        const std::string name = line.substr(0, line.find(' '));
        if (name.empty())
            continue;
        const std::size_t at = text.find("\n" + name + ' ');
        if (at == std::string::npos) {
            text.insert(text.size() - 4, line + '\n');  // before "end\n"
            continue;
        }
        const std::size_t end = text.find('\n', at + 1);
        text.replace(at + 1, end - at - 1, line);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string header = "KVX session 1\n";
    const std::string text =
        input.compare(0, header.size(), header) == 0 ? input : EditedFreshText(input);
    if (NamesAPath(text))
        return 0;
    ScriptedPlatform platform;
    platform.strict = false;  // dialogs open unanswered
    CVorView view(platform);
    if (!RestoreSessionState(view, text))
        return 0;

    // Nothing lost: what it writes restores to the same writing.
    const std::string written = FormatSessionState(view);
    {
        ScriptedPlatform again;
        again.strict = false;
        CVorView restored(again);
        if (!RestoreSessionState(restored, written) || FormatSessionState(restored) != written)
            std::abort();
    }

    TouchingCanvas canvas;
    view.OnDraw(canvas);
    view.OnMouseMove(0, Point{100, 100});
    view.OnPrint(canvas, 203);
    view.OnPrintPlots(canvas, 203);
    bool scaleFallback = false;
    std::string out = FormatDataText(view, scaleFallback);
    out += FormatPlot(view);
    out += FormatRealCoordinatesText(view);
    out += FormatCoordinatesFile(view);
    // The steps and clicks that index by the restored counters, and the
    // steps from the picture or frame restored.
    view.OnNextLandmark();
    view.OnPreviousLandmark();
    view.OnTrajectoryForward();
    view.OnTrajectoryBack();
    view.OnNextTrajectory();
    view.OnPreviousTrajectory();
    view.OnLButtonDown(0, Point{120, 80});
    view.OnLButtonUp(0, Point{120, 80});
    view.OnMouseMove(0, Point{130, 90});
    view.OnRButtonDown(0, Point{120, 80});
    view.OnNextImage();
    view.OnPreviousImage();
    view.OnPreviousImage();
    // The zoom from the restored transform and picture size.
    view.OnMouseWheel(3, Point{60, 40});
    view.OnZoomIn();
    view.OnZoomOut();
    view.OnDraw(canvas);
    view.OnActualSize();
    view.OnFitWindow();
    view.OnTrayCubic();
    view.OnDeleteFigure();
    view.OnDraw(canvas);
    canvas.sum += out.size();
    return 0;
}
