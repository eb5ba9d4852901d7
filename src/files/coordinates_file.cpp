/*
 * Turns the references, origin and landmarks of an analysis into two texts, one in pixels and one
 * in real units, and reads the pixel one back. Saving derives the pixel file's name from the
 * chosen one and writes each text whole through the safe writer. Loading fills the state value by
 * value in the order in which the formatter wrote them, then rebuilds what the file does not hold:
 * scale flags, measuring lengths and centres of gravity.
 */
#include "files/coordinates_file.h"

#include <cstdint>
#include <cstdio>

#include "analysis/measurements.h"
#include "base/c_locale.h"
#include "base/regular_file.h"
#include "files/safe_file_writer.h"
#include "files/stream_scanner.h"

std::string CoordinatesPathFor(const std::string& chosenPath) {
    // `cut` ends at the first byte of the third character from the end. For "b.ñu", five bytes
    // long, it goes 5, 4, 2, 1 and the result is "b###"; a name of three characters or fewer
    // becomes just "###".
    size_t cut = chosenPath.size();
    for (int characters = 0; characters < 3 && cut > 0; ++characters) {
        --cut;
        // Step back over UTF-8 continuation bytes to the start of the character.
        while (cut > 0 && (static_cast<unsigned char>(chosenPath[cut]) & 0xC0) == 0x80) {
            --cut;
        }
    }
    return chosenPath.substr(0, cut) + "###";
}

std::string FormatCoordinatesFile(const AnalysisState& state) {
    std::string out;
    // Three heading lines and 25 figures of 21 landmarks make 528 lines.
    out.reserve(528 * 16);
    AppendFormatCLocale(out, "%f %d %d %d %d\n", state.m_refLengthX, state.m_refPointsX[0].x,
                        state.m_refPointsX[0].y, state.m_refPointsX[1].x, state.m_refPointsX[1].y);
    AppendFormatCLocale(out, "%f %d %d %d %d\n", state.m_refLengthY, state.m_refPointsY[0].x,
                        state.m_refPointsY[0].y, state.m_refPointsY[1].x, state.m_refPointsY[1].y);
    AppendFormatCLocale(out, "%d %d\n", state.m_origin.x, state.m_origin.y);
    for (int figure = 0; figure < kMaxFigures; ++figure) {
        // Position carries the meaning: the loader discards the number k, so the order of these
        // loops must match the loops there.
        for (int k = 0; k < kLandmarkCount; ++k) {
            const Point& p = state.m_figures[figure][k];
            AppendFormatCLocale(out, "%2d %4d %4d \n", k, p.x, p.y);
        }
    }
    return out;
}

std::string FormatRealCoordinatesText(const AnalysisState& state) {
    std::string out;
    out.reserve(525 * 18);
    const AxisScale scale = ReferenceScale(state);
    for (int figure = 0; figure < kMaxFigures; ++figure) {
        for (int k = 0; k < kLandmarkCount; ++k) {
            // With a scale of 2.0 units to 200 pixels, a landmark 100 pixels right of the origin
            // gets x = 1.000.
            const RealPoint real = ToRealUnits(state.m_figures[figure][k], state.m_origin, scale);
            AppendFormatCLocale(out, "%2d %6.3f %6.3f \n", k, real.x, real.y);
        }
    }
    return out;
}

bool WriteCoordinatesFile(const AnalysisState& state, const std::string& path, int* error) {
    return WriteFileSafely(path, FormatCoordinatesFile(state), error);
}

bool WriteRealCoordinatesText(const AnalysisState& state, const std::string& path, int* error) {
    return WriteFileSafely(path, FormatRealCoordinatesText(state), error);
}

SaveCoordinatesResult SaveCoordinates(const AnalysisState& state, const std::string& chosenPath) {
    SaveCoordinatesResult result;
    // An empty name writes nothing and leaves every flag of the result false.
    if (chosenPath.empty()) {
        return result;
    }
    const std::string coordinatesPath = CoordinatesPathFor(chosenPath);
    // A failure here does not stop the second write; each file reports its own outcome and error.
    result.coordinatesWritten =
        WriteCoordinatesFile(state, coordinatesPath, &result.coordinatesError);
    if (coordinatesPath != chosenPath) {
        result.realCoordinatesTried = true;
        result.realCoordinatesWritten =
            WriteRealCoordinatesText(state, chosenPath, &result.realCoordinatesError);
    }
    return result;
}

bool LoadCoordinatesFile(AnalysisState& state, const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Only a regular file: a pipe or a device cannot be opened as one.
    FILE* file = OpenRegularFile(path, "r");
    if (file == nullptr) {
        return false;
    }
    StreamScanner scanner(file);
    ScanCall(scanner)
        .Double(state.m_refLengthX)
        .Int(state.m_refPointsX[0].x)
        .Int(state.m_refPointsX[0].y)
        .Int(state.m_refPointsX[1].x)
        .Int(state.m_refPointsX[1].y);
    ScanCall(scanner)
        .Double(state.m_refLengthY)
        .Int(state.m_refPointsY[0].x)
        .Int(state.m_refPointsY[0].y)
        .Int(state.m_refPointsY[1].x)
        .Int(state.m_refPointsY[1].y);
    ScanCall(scanner).Int(state.m_origin.x).Int(state.m_origin.y);
    // The file keeps no scale-set flags: which lengths were entered is read
    // from the references, so the loaded analysis fits as the saved one did.
    RestoreScaleSetFlags(state);
    // These copies must come after the reference lines are read, or they would take the lengths of
    // the former analysis.
    state.m_measureLengthX = state.m_refLengthX;
    state.m_measureLengthY = state.m_refLengthY;
    for (int figure = 0; figure < kMaxFigures; ++figure) {
        for (int k = 0; k < kLandmarkCount; ++k) {
            int index = 0;  // the landmark index of the line, not used
            Point& p = state.m_figures[figure][k];
            ScanCall(scanner).Int(index).Int(p.x).Int(p.y);
        }
        // The centre of gravity depends on the landmarks just read, so it is computed after the
        // inner loop. Figures count from 1 in this call and from 0 in the array.
        ComputeFigureCg(state, figure + 1);
    }
    std::fclose(file);
    // True says that the file was opened, not that every value in it could be read.
    return true;
}
