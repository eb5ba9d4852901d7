/*
 * Turns an AnalysisState into three outputs: a data text, a pen-plotter drawing and a log. The
 * Format functions build each one whole in memory and the Write functions hand that string to the
 * file writer, so the formatting is separate from any file error. SaveResults tests the path for
 * three words and runs the matching writers one after another on that same path. Two steps change
 * the state: formatting the data text sets the measure lengths, and a successful log write empties
 * the log. For that reason WriteDataText opens its file before it formats, and puts the lengths
 * back if the commit fails.
 */
#include "files/results_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/measurements.h"
#include "base/c_locale.h"
#include "files/safe_file_writer.h"

namespace {

// Clamped because the result bounds loops over the stored points: a negative m_trajectoryMax gives
// 0 and a too large one stops at kTrajectorySlots.
int PointCount(const AnalysisState& state, int trajectory) {
    return std::clamp(state.m_trajectoryMax[trajectory], 0, kTrajectorySlots);
}

// m_activeFigure serves as a count here, so the figure at that index is left out: 3 yields figures
// 0, 1 and 2.
int CompletedFigures(const AnalysisState& state) {
    return std::clamp(state.m_activeFigure, 0, kMaxFigures);
}

// Pens 1..14, then 1 again.
int AdvancePen(int pen) {
    // Starting from 0 gives pen 1, and 14 % 14 + 1 leads back to 1, so callers set pen to one less
    // than the first they want.
    return pen % 14 + 1;
}

// Plotter units: pixels times ten, vertical axis turned.
void PlotPoint(std::string& out, const char* command, std::int64_t x, std::int64_t y) {
    AppendFormatCLocale(out, "%s%lld %lld;\n", command, static_cast<long long>(x),
                        static_cast<long long>(y));
}
void PlotPixel(std::string& out, const char* command, Point p) {
    // Each coordinate is widened before it is multiplied, so the factor of ten is applied in 64
    // bits. Pixel (12, 7) becomes 120,-70.
    PlotPoint(out, command, 10 * static_cast<std::int64_t>(p.x),
              -10 * static_cast<std::int64_t>(p.y));
}

}  // namespace

std::string FormatDataText(AnalysisState& state, bool& scaleFallback) {
    std::string out;
    out += "Kinovex 2.1\n \n";

    // The lengths start from the reference on each export, so a 1:1 fallback of an earlier export
    // does not linger.
    state.m_measureLengthX = state.m_refLengthX;
    state.m_measureLengthY = state.m_refLengthY;
    AxisScale scale = ReferenceScale(state);
    // One zero among the four quantities replaces all of them, so both axes change together:
    // lengths 2.0 and 0.0 both become 1.0. The reference lengths themselves stay as they are.
    scaleFallback = scale.pixelsX == 0 || scale.pixelsY == 0 || state.m_refLengthY == 0.0 ||
                    state.m_refLengthX == 0.0;
    if (scaleFallback) {
        state.m_measureLengthX = 1.0;
        state.m_measureLengthY = 1.0;
        scale.pixelsX = 1;
        scale.pixelsY = 1;
    }
    // Set after the fallback, so that the conversions below use the same lengths the state now
    // holds.
    scale.lengthX = state.m_measureLengthX;
    scale.lengthY = state.m_measureLengthY;

    const bool anyVisible =
        std::any_of(state.m_trajectoryVisible.begin(), state.m_trajectoryVisible.end(),
                    [](int v) { return v != 0; });
    if (anyVisible) {
        out += "Trayectorias (X, Y, Distancia, Velocidad)\n";
    }
    for (int j = 0; j < kMaxTrajectories; ++j) {
        if (state.m_trajectoryVisible[j] == 0) {
            continue;
        }
        const Trajectory& points = state.m_trajectories[j];
        AppendFormatCLocale(out, "Tray %d \n\n", j + 1);
        // The first point has no predecessor, so its row carries only the position. It then seeds
        // the differences taken in the loop, which starts at 1.
        RealPoint previous = ToRealUnits(points[0], state.m_origin, scale);
        AppendFormatCLocale(out, "%10.5f      %10.5f   \n", previous.x, previous.y);
        const int count = PointCount(state, j);
        for (int k = 1; k < count; ++k) {
            const RealPoint current = ToRealUnits(points[k], state.m_origin, scale);
            const double dx = current.x - previous.x;
            const double dy = current.y - previous.y;
            const double distance = std::sqrt(dx * dx + dy * dy);
            // The last column is the step length times the frame rate: a step of 3 and 4 gives
            // distance 5, and at 25 frames per second 125.
            AppendFormatCLocale(out, "%10.5f      %10.5f     %10.5f     %10.5f\n", current.x,
                                current.y, distance, distance * state.m_framesPerSecond);
            previous = current;
        }
    }

    if (state.m_fitInvalid == 0) {
        // The index of a coefficient is its power, hence the descending order. In the second
        // equation the quadratic term is fixed text, and only the linear and constant terms come
        // from the state.
        AppendFormatCLocale(out, "Y = (%+6.3f) *X^2+ (%+6.3f) *X+ (%+6.3f) \n",
                            state.m_flightPathCoef[2], state.m_flightPathCoef[1],
                            state.m_flightPathCoef[0]);
        AppendFormatCLocale(out, "Y = 1/2*9.81 *t^2+ (%+6.3f) *t+ (%+6.3f) \n",
                            state.m_verticalCoef[1], state.m_verticalCoef[0]);
        AppendFormatCLocale(out, "X = (%+6.3f) *t  + (%+6.3f) \n\n\n", state.m_horizontalCoef[1],
                            state.m_horizontalCoef[0]);
    }

    if (state.m_activeFigure != 0) {
        out += "Centros de Gravedad (x,y,t)\n\n";
    }
    // Only the heading depends on m_activeFigure. The rows run over all kMaxFigures slots, whether
    // a figure is visible or not.
    for (int i = 0; i < kMaxFigures; ++i) {
        const RealPoint cg = ToRealUnits(state.m_figureCg[i], state.m_origin, scale);
        AppendFormatCLocale(out, "Mono %d =   %6.3f   %6.3f   %6.3f \n", i + 1, cg.x, cg.y,
                            state.m_figureTime[i]);
    }
    return out;
}

std::string FormatPlot(const AnalysisState& state) {
    std::string out = "IN;\nSP1;\nLT;\n";
    const int figures = CompletedFigures(state);

    int pen = 0;
    for (int i = 0; i < figures; ++i) {
        if (state.m_figureVisible[i] == 0) {
            continue;
        }
        // Advanced after the visibility test, so hidden figures use up no pen and the visible ones
        // get consecutive numbers.
        pen = AdvancePen(pen);
        AppendFormatCLocale(out, "SP%d;\n", pen);
        const Figure& figure = state.m_figures[i];
        for (const SegmentPair& segment : kFigureSegments) {
            // Every segment lifts the pen to its start before drawing, so the segments need not
            // join end to end.
            PlotPixel(out, "PU", figure[segment.a]);
            PlotPixel(out, "PD", figure[segment.b]);
        }
        const auto& outline = state.m_headOutline[i];
        for (int k = 0; k + 1 < kHeadOutlineVertices; ++k) {
            PlotPixel(out, "PU", outline[k]);
            PlotPixel(out, "PD", outline[k + 1]);
        }
        // The loop leaves the pen down on the last vertex, so one more stroke to the first closes
        // the outline.
        PlotPixel(out, "PD", outline[0]);
    }

    out += "SP2;\n";
    for (int i = 0; i < figures; ++i) {
        // A square of 4 plotter units around the centre, drawn for hidden figures too. A centre at
        // pixel x 12 gives 120, with corners at 118 and 122.
        const std::int64_t cx = 10 * static_cast<std::int64_t>(state.m_figureCg[i].x);
        const std::int64_t cy = -10 * static_cast<std::int64_t>(state.m_figureCg[i].y);
        PlotPoint(out, "PU", cx - 2, cy - 2);
        PlotPoint(out, "PD", cx + 2, cy - 2);
        PlotPoint(out, "PD", cx + 2, cy + 2);
        PlotPoint(out, "PD", cx - 2, cy + 2);
        PlotPoint(out, "PD", cx - 2, cy - 2);
    }

    // AdvancePen runs before the first trajectory, which therefore gets pen 2. The pen follows the
    // slot number, since it also advances for trajectories without points.
    pen = 1;
    for (int j = 0; j < kMaxTrajectories; ++j) {
        pen = AdvancePen(pen);
        AppendFormatCLocale(out, "SP%d;\n", pen);
        const Trajectory& points = state.m_trajectories[j];
        const int count = PointCount(state, j);
        for (int k = 1; k < count; ++k) {
            PlotPixel(out, "PU", points[k - 1]);
            PlotPixel(out, "PD", points[k]);
        }
    }
    return out;
}

std::string FormatLog(const AnalysisState& state) {
    std::string out;
    const int count = std::clamp(state.m_logCount, 0, kLogCapacity);
    for (int i = 0; i < count; ++i) {
        out += state.m_logEntries[i];
        out += '\n';
    }
    return out;
}

DataTextResult WriteDataText(AnalysisState& state, const std::string& path) {
    DataTextResult result;
    SafeFileWriter writer;
    if (!writer.Open(path)) {
        result.error = writer.Error();
        return result;
    }
    result.opened = true;
    const double keptX = state.m_measureLengthX;
    const double keptY = state.m_measureLengthY;
    // The result of Write is not needed here: the writer remembers a failed write, and Commit then
    // returns false.
    writer.Write(FormatDataText(state, result.scaleFallback));
    result.written = writer.Commit();
    if (!result.written) {
        // Nothing was saved: nothing else changes either.
        state.m_measureLengthX = keptX;
        state.m_measureLengthY = keptY;
        result.scaleFallback = false;
        result.error = writer.Error();
    }
    return result;
}

bool WritePlotFile(const AnalysisState& state, const std::string& path, int* error) {
    return WriteFileSafely(path, FormatPlot(state), error);
}

bool WriteLogFile(AnalysisState& state, const std::string& path, int* error) {
    if (!WriteFileSafely(path, FormatLog(state), error)) {
        return false;
    }
    // Resetting the count is enough to empty the log, as FormatLog reads no entry beyond it.
    state.m_logCount = 0;
    return true;
}

ExportResult SaveResults(AnalysisState& state, const std::string& path) {
    ExportResult result;
    if (path.empty()) {
        return result;
    }
    // Folder names count as well: "/txt/run.plt" matches twice, so the data text is written first
    // and the plot then replaces it.
    result.dataTextMatched = path.find("txt") != std::string::npos;
    result.plotMatched = path.find("plt") != std::string::npos;
    result.logMatched = path.find("log") != std::string::npos;
    if (result.dataTextMatched) {
        result.dataText = WriteDataText(state, path);
    }
    if (result.plotMatched) {
        // No error pointer is passed, so the plot and the log report only success or failure,
        // while the data text also brings its error number.
        result.plotWritten = WritePlotFile(state, path);
    }
    if (result.logMatched) {
        result.logWritten = WriteLogFile(state, path);
    }
    return result;
}
