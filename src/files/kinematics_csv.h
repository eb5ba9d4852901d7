// "Exportar CSV": the kinematics of the complete figures as one table and
// the trajectories as a second one beside it (NAME_trayectorias.csv), for
// spreadsheets and scripts. Comma-separated, a point as decimal separator,
// UTF-8, one header row with names and units; numbers with "%.17g" in the C
// locale, an empty cell where a value does not exist.
#pragma once

#include <string>

#include "analysis/kinematics.h"

// The figures' table: figure, frame, time, centre of gravity (x, y, vx, vy,
// speed), each landmark's x and y, each angle.
std::string FormatKinematicsCsv(const Kinematics& k);
// The trajectories' table: trajectory, point, frame, time, x, y, speed.
std::string FormatTrajectoriesCsv(const Kinematics& k);
// The path of the trajectories' table beside `path`: its name without a
// ".csv" ending (any case), then "_trayectorias.csv".
std::string TrajectoriesCsvPath(const std::string& path);

struct CsvExportResult {
    bool written = false;    // both files are in place
    std::string failedPath;  // the file that could not be written
    int error = 0;
};
// Writes both tables, each safely (a failed write keeps the old file).
CsvExportResult WriteKinematicsCsv(const Kinematics& k, const std::string& path);
