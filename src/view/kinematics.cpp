// The times of the figures and the kinematics the plots window and "Exportar
// CSV" show; the computations themselves live in the analysis layer.
#include "analysis/kinematics.h"

#include <algorithm>

#include "analysis/flight_fit.h"

#include "base/c_locale.h"
#include "files/kinematics_csv.h"
#include "files/safe_file_writer.h"
#include "view/view.h"

// Gives figures and trajectory points their times, then feeds them to the kinematics and the CSV
// export. ShownStamp reads the frame and time of the film on show; Clock chooses one time base for
// the figures from the stored stamps, and ComputeKinematicsNow adds the trajectory stamps and runs
// the analysis. The two text methods tell the user which base was used. Results are computed anew
// at each call, so they follow the current stamps.
CVorView::FilmStamp CVorView::ShownStamp() const {
    FilmStamp stamp;
    if (m_sourceKind == SourceKind::Film && m_film.IsOpen()) {
        stamp.frame = m_videoFrame;
        stamp.seconds = m_film.FrameSeconds(m_videoFrame);
    }
    return stamp;
}

void CVorView::ForgetTiming() {
    m_flightTimesConfirmed = false;
    m_figureStamps.fill(FilmStamp{});
    std::fill(m_trajectoryStamps.begin(), m_trajectoryStamps.end(), FilmStamp{});
}

FigureClock CVorView::Clock() const {
    FigureClock clock = StateClock(*this, m_flightTimesConfirmed);
    bool stamped = false;
    bool allStamped = true;
    // Frames are copied for every figure, but only complete figures decide whether the film's
    // times can be used. One complete figure with a negative time, say 0.00, 0.04 and -1, leaves
    // them all on the times StateClock gave, so two bases never mix.
    for (int i = 0; i < kMaxFigures; ++i) {
        clock.frame[i] = m_figureStamps[i].frame;
        if (!FigureComplete(*this, i))
            continue;
        stamped = true;
        allStamped = allStamped && m_figureStamps[i].seconds >= 0.0;
    }
    // The film's own times when every plotted figure has one: exact for films
    // of variable rate.
    if (!m_flightTimesConfirmed && stamped && allStamped) {
        clock.base = TimeBase::FilmStamps;
        for (int i = 0; i < kMaxFigures; ++i) {
            if (FigureComplete(*this, i))
                clock.time[i] = m_figureStamps[i].seconds;
        }
    }
    return clock;
}

Kinematics CVorView::ComputeKinematicsNow() const {
    FigureClock clock = Clock();
    clock.trajectorySeconds.reserve(m_trajectoryStamps.size());
    // One entry per stamp, in the same order and with negative times kept, so an index means the
    // same point in both lists.
    for (const FilmStamp& stamp : m_trajectoryStamps)
        clock.trajectorySeconds.push_back(stamp.seconds);
    Kinematics k = ComputeKinematics(*this, clock);
    // Stamps lie flat, kTrajectorySlots per trajectory: point 3 of trajectory 2 (both from 0) is
    // at 2 * kTrajectorySlots + 3.
    for (TrajectoryPointKinematics& p : k.trajectoryPoints)
        p.frame = m_trajectoryStamps[p.trajectory * kTrajectorySlots + p.point].frame;
    return k;
}

std::string CVorView::TimeBaseText(TimeBase base, int framesPerSecond) {
    switch (base) {
        case TimeBase::FlightTimes:
            return "Tiempo: los tiempos escritos en \"Calculo de trayectorias\" (Tray Cubic).";
        case TimeBase::FilmStamps:
            // The literal is split after \xAD because the "de" that follows would be read as more
            // hex digits of the escape.
            return "Tiempo: el instante de cada fotograma del v\xC3\xAD"
                   "deo en que se complet\xC3\xB3 "
                   "la figura.";
        case TimeBase::FrameRate:
            break;
    }
    return FormatCLocale(
        "Tiempo: n\xC3\xBAmero de figura / N Frames (%d por segundo), figura 1 en "
        "0 s; los tiempos escritos en Tray Cubic se usan en su lugar.",
        framesPerSecond);
}

std::string CVorView::TrajectoryTimeText(const Kinematics& k, int framesPerSecond) {
    std::string text;
    // A trajectory line appears only where its base differs from the figures' base, which
    // TimeBaseText already states; the text may be empty.
    if (k.trajectoriesByFilm > 0 && k.timeBase != TimeBase::FilmStamps)
        text +=
            "Trayectorias marcadas en un v\xC3\xAD"
            "deo: el instante del fotograma en que se marc\xC3\xB3 cada punto.";
    if (k.trajectoriesByRate > 0 && k.timeBase != TimeBase::FrameRate) {
        if (!text.empty())
            text += '\n';
        text += FormatCLocale(
            "Trayectorias%s: n\xC3\xBAmero de punto / N Frames (%d por segundo), "
            "punto 1 en 0 s.",
            k.trajectoriesByFilm > 0 ? " sin instante de v\xC3\xAD"
                                       "deo"
                                     : "",
            framesPerSecond);
    }
    return text;
}

void CVorView::OnExportCsv() {
    const std::string path = m_platform.FileDialog(
        FileDialogOptions{false, "csv", "", "CSV (*.csv)|*.csv||",
                          LastDialogFolder(m_platform, DialogFolder::Results)});
    if (path.empty())
        return;
    // Remembered before writing, so the folder is kept even when the save fails.
    RememberDialogFolder(m_platform, DialogFolder::Results, path);
    const CsvExportResult result = WriteKinematicsCsv(ComputeKinematicsNow(), path);
    if (!result.written)
        m_platform.MessageBox(SaveFailureMessage(result.failedPath, result.error));
}
