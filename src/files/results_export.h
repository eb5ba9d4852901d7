// The results export of "Trayectorias > Grabar": the data text (trajectories,
// flight equations, centres of gravity in real units), the HPGL plot (figures,
// centre-of-gravity squares and trajectories in plotter units) and the action
// log. What is written depends only on the chosen path: each of the
// case-sensitive words "txt", "plt", "log" found anywhere in it writes its
// output to that path, in that order, so the last match is what stays.
//
// Nothing here shows anything: the caller tells the user about the 1:1 scale
// fallback of the data text.
#pragma once

#include <string>

#include "analysis/analysis_state.h"

// The message the view shows when the data text falls back to scale 1:1.
inline constexpr const char* kExportScaleMessage =
    "Las escalas no son correctas. \n Se usar\xC3\xA1 escala 1:1 ";

struct DataTextResult {
    bool opened = false;         // the target could be opened: the scale rule ran
    bool written = false;        // the file is in place
    bool scaleFallback = false;  // a scale quantity was 0: written at 1:1
    int error = 0;               // errno of a failed write, else 0
};

// The data text. Applies the scale rule to state (m_measureLengthX/Y), so it
// runs only once the file is open.
std::string FormatDataText(AnalysisState& state, bool& scaleFallback);
std::string FormatPlot(const AnalysisState& state);
std::string FormatLog(const AnalysisState& state);

// A data text that was opened but could not be written leaves the state as
// it was (m_measureLengthX/Y kept, no scale fallback reported).
DataTextResult WriteDataText(AnalysisState& state, const std::string& path);
// `error` (when given) receives the system's reason of a failed write.
bool WritePlotFile(const AnalysisState& state, const std::string& path, int* error = nullptr);
// Empties the log (m_logCount = 0) only when the file was written.
bool WriteLogFile(AnalysisState& state, const std::string& path, int* error = nullptr);

struct ExportResult {
    bool dataTextMatched = false;
    bool plotMatched = false;
    bool logMatched = false;
    DataTextResult dataText;
    bool plotWritten = false;
    bool logWritten = false;
};
// The three tests on `path` and the outputs they choose. An empty path
// writes nothing.
ExportResult SaveResults(AnalysisState& state, const std::string& path);
