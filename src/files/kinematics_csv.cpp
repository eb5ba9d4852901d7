/*
 * Builds two comma-separated tables from computed kinematics, one row per figure and one row per
 * trajectory point, and writes them to neighbouring files. Number helpers turn each value into a
 * cell, leaving it empty when there is no value, and one row helper joins the cells. The export
 * formats and writes the figures first and goes on to the trajectories only if that succeeded.
 */
#include "files/kinematics_csv.h"

#include <cctype>
#include <cmath>

#include "base/c_locale.h"
#include "files/safe_file_writer.h"

namespace {

// A number as the table holds it: "%.17g", empty when it does not exist.
std::string Cell(double v) {
    // Seventeen significant digits are enough to read the same double back; 0.1 appears as
    // 0.10000000000000001.
    return std::isfinite(v) ? FormatCLocale("%.17g", v) : std::string();
}

std::string Whole(int v) {
    // A negative number marks a missing value: -1 gives an empty cell, 0 gives "0".
    return v >= 0 ? FormatCLocale("%d", v) : std::string();
}

// A landmark's label for a header: trimmed, with the stored 0xA4 as UTF-8.
std::string LandmarkName(int landmark) {
    std::string name;
    for (const char* c = kBodyPointLabels[landmark]; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) == 0xA4)
            name += "\xC3\xB1";
        else if (*c != '\t')
            name += *c;
    }
    // Trailing blanks go because the header adds its own blank before the axis and unit.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// Cells are joined as they stand, without quoting, so none may hold a comma, a quote or a line
// break.
void Row(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += ',';
        out += cells[i];
    }
    out += '\n';
}

}  // namespace

std::string FormatKinematicsCsv(const Kinematics& k) {
    // The order here must match the rows built below: eight fixed columns, x and y for each
    // landmark, then the angles. A new column needs a change in both places.
    std::vector<std::string> header = {"figura",      "fotograma",       "tiempo (s)",
                                       "CG x (m)",    "CG y (m)",        "CG vx (m/s)",
                                       "CG vy (m/s)", "CG rapidez (m/s)"};
    for (int l = 0; l < kLandmarkCount; ++l) {
        header.push_back(LandmarkName(l) + " x (m)");
        header.push_back(LandmarkName(l) + " y (m)");
    }
    for (int a = 0; a < kJointAngleCount; ++a)
        header.push_back(std::string(kJointAngleNames[a]) + " (\xC2\xB0)");
    std::string out;
    Row(out, header);
    for (const FigureKinematics& f : k.figures) {
        std::vector<std::string> row = {Whole(f.figure + 1), Whole(f.frame), Cell(f.time),
                                        Cell(f.cg.x),        Cell(f.cg.y),   Cell(f.vx),
                                        Cell(f.vy),          Cell(f.speed)};
        for (const RealPoint& p : f.landmarks) {
            row.push_back(Cell(p.x));
            row.push_back(Cell(p.y));
        }
        for (double a : f.angles)
            row.push_back(Cell(a));
        Row(out, row);
    }
    return out;
}

std::string FormatTrajectoriesCsv(const Kinematics& k) {
    std::string out;
    Row(out,
        {"trayectoria", "punto", "fotograma", "tiempo (s)", "x (m)", "y (m)", "rapidez (m/s)"});
    for (const TrajectoryPointKinematics& p : k.trajectoryPoints) {
        // Trajectories and points are stored from 0 and shown from 1; the frame is shown as
        // stored.
        Row(out, {Whole(p.trajectory + 1), Whole(p.point + 1), Whole(p.frame), Cell(p.time),
                  Cell(p.position.x), Cell(p.position.y), Cell(p.speed)});
    }
    return out;
}

std::string TrajectoriesCsvPath(const std::string& path) {
    std::string stem = path;
    // "run.CSV" gives "run_trayectorias.csv", but "run.txt" keeps its ending and gives
    // "run.txt_trayectorias.csv".
    if (stem.size() >= 4) {
        std::string end = stem.substr(stem.size() - 4);
        for (char& c : end)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (end == ".csv")
            stem.resize(stem.size() - 4);
    }
    return stem + "_trayectorias.csv";
}

CsvExportResult WriteKinematicsCsv(const Kinematics& k, const std::string& path) {
    CsvExportResult result;
    const std::string second = TrajectoriesCsvPath(path);
    if (!WriteFileSafely(path, FormatKinematicsCsv(k), &result.error)) {
        result.failedPath = path;
        return result;
    }
    // The new figures' table is already in place and stays there if this write fails; failedPath
    // tells the caller which file it was.
    if (!WriteFileSafely(second, FormatTrajectoriesCsv(k), &result.error)) {
        result.failedPath = second;
        return result;
    }
    result.written = true;
    return result;
}
