// "Exportar CSV" on a loaded coordinates file: the two tables read back, by
// a plain reader and by Python's csv module, with one row per complete
// figure and per trajectory point, and values equal to the analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "analysis/flight_fit.h"
#include "files/coordinates_file.h"
#include "files/kinematics_csv.h"
#include "support/sample_flight.h"
#include "support/temp_folder.h"
#include "support/text_format.h"

namespace {

const Rect kScreen{0, 0, 1024, 768};
constexpr std::size_t kColumns = 8 + 2 * 21 + kJointAngleCount;

// The sample's 12 figures saved as a coordinates file, then loaded into a
// fresh analysis whose scale was set by "Escala x" alone (figure 5 is left
// incomplete), with one trajectory.
class KinematicsCsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace sample_flight;
        AnalysisState saved(kScreen);
        saved.m_refPointsX = {kMarkLeft, kMarkRight};
        saved.m_refPointsY = {Point{0, kMarkLeft.x}, Point{0, kMarkRight.x}};
        for (int f = 0; f < kPictures; ++f) {
            const auto l = Landmarks(f);
            for (int i = 0; i < 21; ++i)
                saved.m_figures[f][i] = l[i];
        }
        saved.m_figures[5][kRightHand] = Point{0, 0};
        ASSERT_TRUE(WriteCoordinatesFile(saved, folder / "salto.###"));
        ASSERT_TRUE(LoadCoordinatesFile(state, folder / "salto.###"));
        state.m_scaleSetX = 1;
        state.m_figureVisible[2] = 1;
        state.m_trajectoryMax[0] = 2;
        state.m_trajectories[0][0] = Point{100, 400};
        state.m_trajectories[0][1] = Point{130, 400};
        k = ComputeKinematics(state, StateClock(state, false));
    }
    TempFolder folder;
    AnalysisState state{kScreen};
    Kinematics k;
};

TEST_F(KinematicsCsvTest, ReadsBackWithTheAnalysisValues) {
    const std::string path = folder / "salto.csv";
    const CsvExportResult result = WriteKinematicsCsv(k, path);
    ASSERT_TRUE(result.written);
    const auto rows = CsvRows(ReadFile(path));
    ASSERT_EQ(rows.size(), 1u + 11u);  // the header and the 11 complete figures
    for (const auto& row : rows)
        ASSERT_EQ(row.size(), kColumns);
    EXPECT_EQ(rows[0][0], "figura");
    EXPECT_EQ(rows[0][3], "CG x (m)");
    EXPECT_EQ(rows[0][8], "Puntera der. x (m)");
    EXPECT_EQ(rows[0][8 + 2 * 7], "Muñeca der. x (m)");
    EXPECT_EQ(rows[0][8 + 2 * 20 + 1], "Vertex y (m)");
    EXPECT_EQ(rows[0][kColumns - 1], "Tronco (inclinación) (°)");
    EXPECT_EQ(rows[6][0], "7");  // figure 6 is incomplete: figure 7 follows figure 5
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const FigureKinematics& f = k.figures[r - 1];
        EXPECT_EQ(rows[r][1], "");  // no film: the frame does not exist
        EXPECT_NEAR(std::stod(rows[r][2]), f.time, 1e-12);
        EXPECT_NEAR(std::stod(rows[r][3]), f.cg.x, 1e-9);
        EXPECT_NEAR(std::stod(rows[r][4]), f.cg.y, 1e-9);
        EXPECT_NEAR(std::stod(rows[r][6]), f.vy, 1e-9);
        EXPECT_NEAR(std::stod(rows[r][8 + 2 * 20 + 1]), f.landmarks[kVertex].y, 1e-9);
        EXPECT_NEAR(std::stod(rows[r][8 + 2 * 21 + kKneeRight]), f.angles[kKneeRight], 1e-9);
    }
    // Real y grows upwards: the jumper's head is above his toes.
    EXPECT_GT(k.figures[0].landmarks[kVertex].y, k.figures[0].landmarks[kRightToe].y);
    // The values are the fit's: centre of gravity from the origin, in metres.
    const AxisScale scale = FlightFitScale(state).scale;
    EXPECT_EQ(std::stod(rows[1][3]), ToRealUnits(state.m_figureCg[0], state.m_origin, scale).x);

    const auto trajectories = CsvRows(ReadFile(folder / "salto_trayectorias.csv"));
    ASSERT_EQ(trajectories.size(), 3u);
    EXPECT_EQ(trajectories[0],
              (std::vector<std::string>{"trayectoria", "punto", "fotograma", "tiempo (s)", "x (m)",
                                        "y (m)", "rapidez (m/s)"}));
    EXPECT_EQ(trajectories[2][0], "1");
    EXPECT_EQ(trajectories[2][1], "2");
    EXPECT_NEAR(std::stod(trajectories[2][6]), 0.2 * 25, 1e-9);  // 30 px = 0.2 m a picture
}

TEST_F(KinematicsCsvTest, PythonsCsvModuleReadsTheSameTable) {
    const std::string path = folder / "salto.csv";
    ASSERT_TRUE(WriteKinematicsCsv(k, path).written);
    const std::string command = "python3 " KVX_TEST_SOURCE_DIR "/read_csv.py '" + path + "' > '" +
                                (folder / "py.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream in(ReadFile(folder / "py.txt"));
    std::size_t rows = 0, columns = 0;
    in >> rows >> columns;
    EXPECT_EQ(rows, 12u);
    EXPECT_EQ(columns, kColumns);
    for (const FigureKinematics& f : k.figures) {
        std::vector<std::string> cells(kColumns);
        for (std::string& c : cells)
            in >> c;
        EXPECT_EQ(std::stod(cells[0]), f.figure + 1);
        EXPECT_EQ(cells[1], "-");
        EXPECT_NEAR(std::stod(cells[3]), f.cg.x, 1e-9);
        EXPECT_NEAR(std::stod(cells[7]), f.speed, 1e-9);
        EXPECT_NEAR(std::stod(cells[kColumns - 1]), f.angles[kTrunkInclination], 1e-9);
    }
}

TEST(KinematicsCsvPathTest, TrajectoriesGoBesideTheChosenFile) {
    EXPECT_EQ(TrajectoriesCsvPath("/a/salto.csv"), "/a/salto_trayectorias.csv");
    EXPECT_EQ(TrajectoriesCsvPath("/a/salto.CSV"), "/a/salto_trayectorias.csv");
    EXPECT_EQ(TrajectoriesCsvPath("/a.csv/salto"), "/a.csv/salto_trayectorias.csv");
}

TEST(KinematicsCsvEmptyTest, NoFigureGivesTheHeaderAloneAndSpeedsThatDoNotExistAreEmpty) {
    AnalysisState s(kScreen);
    s.m_figures[0].fill(Point{10, 10});
    const Kinematics k = ComputeKinematics(s, StateClock(s, false));
    const auto rows = CsvRows(FormatKinematicsCsv(k));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][5], "");  // one figure: no velocity
    EXPECT_EQ(rows[1][7], "");
    EXPECT_EQ(CsvRows(FormatTrajectoriesCsv(k)).size(), 1u);
}

}  // namespace
