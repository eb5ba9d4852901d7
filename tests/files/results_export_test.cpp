// The data text, the HPGL plot and the action log, byte for byte against
// texts built from their line formats; the choice of output by the path; and
// failed writes that must leave old files and the log alone.
#include "files/results_export.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fresh_state.h"
#include "support/process_limits.h"
#include "support/temp_folder.h"
#include "support/text_format.h"

namespace {

// Reference set 0: X 200 pixels for 2.5 (0.0125 per pixel), Y -250 pixels
// for 1.25 (-0.005 per pixel), origin (20, 700).
void SetReferences(AnalysisState& s) {
    s.m_refLengthX = 2.5;
    // The two marks also differ in y, by 10, to show that the X scale uses only the x distance:
    // 300 - 100 = 200. The Y marks differ in x by 5 for the same reason.
    s.m_refPointsX = {Point{100, 50}, Point{300, 60}};
    s.m_refLengthY = 1.25;
    s.m_refPointsY = {Point{40, 500}, Point{45, 250}};
    s.m_origin = Point{20, 700};
}

// Trajectory 1 visible with 3 points, real (0.5, 0.25), (1.5, 0.75),
// (2.5, 1.25): each step sqrt(1.25) = 1.118034 long, 27.950850 per second at
// 25 frames per second. Trajectory 2 hidden with points. Trajectory 3 visible
// and empty: its point 0 still holds (2000, 2000), real (24.75, -6.5).
void SetTrajectories(AnalysisState& s) {
    s.m_trajectories[0][0] = Point{60, 650};
    s.m_trajectories[0][1] = Point{140, 550};
    s.m_trajectories[0][2] = Point{220, 450};
    // m_trajectoryMax is the number of points that count; the slots from there on keep their
    // initial content. Trajectory 3 keeps 0 here and still gets one row in the data text, from its
    // slot 0.
    s.m_trajectoryMax[0] = 3;
    s.m_trajectoryCount[0] = 3;
    s.m_trajectoryVisible[0] = 1;
    s.m_trajectories[1][0] = Point{1, 1};
    s.m_trajectories[1][1] = Point{2, 2};
    s.m_trajectoryMax[1] = 2;
    s.m_trajectoryVisible[2] = 1;
}

// Two completed figures with CGs at real (0.5, 0.25) and (1.5, 0.75).
void SetFigures(AnalysisState& s) {
    // Figures below this index are the completed ones, here 0 and 1. The data text and the plot
    // both take their number of figures from it.
    s.m_activeFigure = 2;
    s.m_figureCg[0] = Point{60, 650};
    s.m_figureCg[1] = Point{140, 550};
    s.m_figureTime[0] = 0.04;
    s.m_figureTime[1] = 0.08;
}

// The coefficients run from the constant term upwards, so 12.5 is the one for X^2. Each 99.0 sits
// in a slot that the text must not print, so that reading one slot too far shows up at once in the
// comparison.
void SetFit(AnalysisState& s) {
    // Zero switches the three equation lines on; the test that skips SetFit expects none of them.
    s.m_fitInvalid = 0;
    s.m_flightPathCoef = {0.5, -1.25, 12.5, 99.0};
    s.m_verticalCoef = {1.5, 3.25, 0.0, 99.0};
    s.m_horizontalCoef = {-0.75, 4.125, 99.0, 99.0};
}

// The first row of a trajectory has no distance or speed because there is no earlier point to
// measure from. Later rows give the step and the step times the frame rate: sqrt(1 + 0.25) =
// 1.11803, times 25 = 27.95085. Trajectory 2 is missing because it is hidden, and the numbers of
// the others don't close up.
const char kTrajectoryPart[] =
    "Trayectorias (X, Y, Distancia, Velocidad)\n"
    "Tray 1 \n"
    "\n"
    "   0.50000         0.25000   \n"
    "   1.50000         0.75000        1.11803       27.95085\n"
    "   2.50000         1.25000        1.11803       27.95085\n"
    "Tray 3 \n"
    "\n"
    "  24.75000        -6.50000   \n";

// The terms are printed from the highest power down, the reverse of their order in the arrays. The
// 1/2*9.81 is fixed text: the third vertical coefficient is 0.0 in SetFit and doesn't appear.
const char kFitPart[] =
    "Y = (+12.500) *X^2+ (-1.250) *X+ (+0.500) \n"
    "Y = 1/2*9.81 *t^2+ (+3.250) *t+ (+1.500) \n"
    "X = (+4.125) *t  + (-0.750) \n"
    "\n"
    "\n";

// Figure lines with the CGs of SetFigures (or none) and empty figures at
// real (-0.25, 3.5).
std::string FigureLines(bool withFigures) {
    // There are 25 "Mono" rows whatever the number of completed figures; only the heading depends
    // on it. The empty rows are pixel (0, 0) converted with SetReferences: (0 - 20) * 0.0125 =
    // -0.25 and (0 - 700) * -0.005 = 3.5.
    std::string t;
    if (withFigures) {
        t += "Centros de Gravedad (x,y,t)\n\n";
        t += "Mono 1 =    0.500    0.250    0.040 \n";
        t += "Mono 2 =    1.500    0.750    0.080 \n";
    } else {
        t += "Mono 1 =   -0.250    3.500    0.000 \n";
        t += "Mono 2 =   -0.250    3.500    0.000 \n";
    }
    for (int i = 3; i <= 25; ++i)
        t += Fmt("Mono %d =   -0.250    3.500    0.000 \n", i);
    return t;
}

TEST(DataText, FullTextWithTrajectoriesFitAndFigures) {
    auto s = FreshState();
    SetReferences(*s);
    SetTrajectories(*s);
    SetFigures(*s);
    SetFit(*s);
    // Starts at the opposite of the expected result, so the check fails if the function leaves the
    // flag untouched.
    bool fallback = true;
    const std::string text = FormatDataText(*s, fallback);
    EXPECT_FALSE(fallback);
    EXPECT_EQ(text,
              "Kinovex 2.1\n \n" + std::string(kTrajectoryPart) + kFitPart + FigureLines(true));
    // Formatting also stores the lengths it used in the state, which is why it can't be treated as
    // a read-only call.
    EXPECT_EQ(s->m_measureLengthX, 2.5);
    EXPECT_EQ(s->m_measureLengthY, 1.25);
}

TEST(DataText, WithoutFitFiguresOrVisibleTrajectories) {
    auto s = FreshState();
    SetReferences(*s);
    SetTrajectories(*s);
    // With every trajectory hidden the "Trayectorias" heading goes too, not just the rows.
    s->m_trajectoryVisible.fill(0);
    bool fallback = true;
    EXPECT_EQ(FormatDataText(*s, fallback), "Kinovex 2.1\n \n" + FigureLines(false));
    EXPECT_FALSE(fallback);

    // Makes trajectories 1 and 3 visible again after the fill above. The centre of gravity heading
    // then has to appear without a fit, so the two parts are independent.
    SetTrajectories(*s);
    SetFigures(*s);  // completed figures, no fit
    EXPECT_EQ(FormatDataText(*s, fallback),
              "Kinovex 2.1\n \n" + std::string(kTrajectoryPart) + FigureLines(true));
}

// Any zero scale quantity: both lengths 1 and both pixel lengths 1, so real
// units are pixels from the origin.
TEST(DataText, ZeroScaleFallsBackToOneToOne) {
    // Each case ruins one quantity of an otherwise valid reference set, so a single zero is shown
    // to be enough. Both axes then fall back together, including the one whose scale was still
    // good.
    struct Case {
        const char* name;
        void (*spoil)(AnalysisState&);
    };
    const Case cases[] = {
        {"dx", [](AnalysisState& s) { s.m_refPointsX[1].x = s.m_refPointsX[0].x; }},
        {"dy", [](AnalysisState& s) { s.m_refPointsY[1].y = s.m_refPointsY[0].y; }},
        {"lengthX", [](AnalysisState& s) { s.m_refLengthX = 0.0; }},
        {"lengthY", [](AnalysisState& s) { s.m_refLengthY = 0.0; }},
    };
    for (const Case& c : cases) {
        auto s = FreshState();
        SetReferences(*s);
        c.spoil(*s);
        // One to one, the points are (60 - 20, 650 - 700) = (40, -50) and (43, -46). The step is 3
        // across and 4 down, so 5 long, and 150 per second at the 30 frames set below. Empty
        // figures come out at minus the origin, (-20, -700).
        s->m_trajectories[0][0] = Point{60, 650};
        s->m_trajectories[0][1] = Point{63, 654};
        s->m_trajectoryMax[0] = 2;
        s->m_trajectoryVisible[0] = 1;
        s->m_framesPerSecond = 30;
        bool fallback = false;
        const std::string text = FormatDataText(*s, fallback);
        EXPECT_TRUE(fallback) << c.name;
        EXPECT_EQ(s->m_measureLengthX, 1.0) << c.name;
        EXPECT_EQ(s->m_measureLengthY, 1.0) << c.name;
        std::string expected =
            "Kinovex 2.1\n \n"
            "Trayectorias (X, Y, Distancia, Velocidad)\n"
            "Tray 1 \n\n"
            "  40.00000       -50.00000   \n"
            "  43.00000       -46.00000        5.00000      150.00000\n";
        for (int i = 1; i <= 25; ++i)
            expected += Fmt("Mono %d =   -20.000   -700.000    0.000 \n", i);
        EXPECT_EQ(text, expected) << c.name;
    }
}

// The zero length would trigger the fallback and set both measure lengths to 1 if the text were
// formatted. The 7 and 8 surviving shows that a file that can't be opened is noticed before the
// state is touched.
TEST(DataText, UnopenableFileLeavesTheScaleAlone) {
    TempFolder folder;
    auto s = FreshState();
    s->m_refLengthX = 0.0;
    s->m_measureLengthX = 7.0;
    s->m_measureLengthY = 8.0;
    const DataTextResult r = WriteDataText(*s, folder / "absent/out.txt");
    EXPECT_FALSE(r.opened);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(r.scaleFallback);
    EXPECT_EQ(s->m_measureLengthX, 7.0);
    EXPECT_EQ(s->m_measureLengthY, 8.0);
}

// The 25 stick segments of the body model, written out.
const int kSegments[25][2] = {{0, 1},   {1, 2},   {0, 2},   {2, 3},   {3, 4},  {4, 5},   {5, 6},
                              {6, 7},   {7, 8},   {9, 10},  {10, 11}, {9, 11}, {11, 12}, {12, 13},
                              {13, 14}, {14, 15}, {15, 16}, {16, 17}, {4, 13}, {5, 14},  {5, 18},
                              {14, 18}, {13, 18}, {4, 18},  {19, 20}};

// Plot coordinates are pixels times 10 with y negated, since HPGL's y axis grows upwards. The
// expected order is header, visible figures, centre of gravity squares, then the 25 trajectories,
// each part choosing its pen first.
TEST(Plot, FigureOutlineSquaresAndTrajectoriesByteExact) {
    auto s = FreshState();
    s->m_activeFigure = 2;
    s->m_figureVisible[0] = 1;
    s->m_figureVisible[1] = 0;  // hidden: no drawing, but its square
    // Each joint gets a place of its own, so a wrong or swapped segment end changes the text.
    // Segment 0-1, for example, goes from (10, 20) to (11, 22) and gives PU100 -200 and PD110
    // -220.
    for (int k = 0; k < 21; ++k) {
        s->m_figures[0][k] = Point{10 + k, 20 + 2 * k};
        s->m_figures[1][k] = Point{500, 500};
    }
    for (int k = 0; k < 21; ++k)
        s->m_headOutline[0][k] = Point{50 + k, 60 - k};
    s->m_figureCg[0] = Point{30, 40};
    s->m_figureCg[1] = Point{33, 44};
    s->m_trajectories[0][0] = Point{5, 6};
    s->m_trajectories[0][1] = Point{7, 8};
    s->m_trajectoryMax[0] = 2;
    s->m_trajectories[3][0] = Point{1, 2};
    s->m_trajectories[3][1] = Point{3, 4};
    s->m_trajectories[3][2] = Point{-5, 6};
    s->m_trajectoryMax[3] = 3;
    s->m_trajectoryVisible[3] = 0;  // plotted whatever its visibility
    s->m_trajectoryMax[5] = 1;      // one point: nothing to join

    std::string e = "IN;\nSP1;\nLT;\n";
    e += "SP1;\n";
    for (const auto& seg : kSegments) {
        e += Fmt("PU%d %d;\n", 10 * (10 + seg[0]), -10 * (20 + 2 * seg[0]));
        e += Fmt("PD%d %d;\n", 10 * (10 + seg[1]), -10 * (20 + 2 * seg[1]));
    }
    // Nineteen strokes join outline points 0 to 19, the last ending at (69, 41). Point 20 is
    // filled in above but isn't drawn.
    for (int k = 0; k < 19; ++k) {
        e += Fmt("PU%d %d;\n", 10 * (50 + k), -10 * (60 - k));
        e += Fmt("PD%d %d;\n", 10 * (51 + k), -10 * (59 - k));
    }
    // Closes the head: the pen is still down and returns to outline point 0, (50, 60).
    e += "PD500 -600;\n";
    // The hidden figure uses up no pen, so the squares follow the single visible figure with pen
    // 2.
    e += "SP2;\n";
    // A square reaches 2 plot units to each side of the centre of gravity, after scaling: (30, 40)
    // becomes (300, -400), hence 298 to 302 and -402 to -398. The second square belongs to the
    // hidden figure.
    e += "PU298 -402;\nPD302 -402;\nPD302 -398;\nPD298 -398;\nPD298 -402;\n";
    e += "PU328 -442;\nPD332 -442;\nPD332 -438;\nPD328 -438;\nPD328 -442;\n";
    // The first trajectory selects pen 2 again, the pen of the squares. Trajectories 2 and 3 have
    // no points but still select pens 3 and 4, so a trajectory's pen depends on its number and not
    // on how many are drawn.
    e += "SP2;\nPU50 -60;\nPD70 -80;\n";
    e += "SP3;\nSP4;\n";
    // Each step is lifted and drawn separately, which is why 30 -40 appears twice. The negative x
    // is plotted as it is, not clipped.
    e += "SP5;\nPU10 -20;\nPD30 -40;\nPU30 -40;\nPD-50 -60;\n";
    // Pens for trajectories 5 to 25, going back to 1 after 14. The one with a single point,
    // trajectory 6, adds its pen selection and no move.
    const int laterPens[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int pen : laterPens)
        e += Fmt("SP%d;\n", pen);
    EXPECT_EQ(FormatPlot(*s), e);
    // Spot checks, written out.
    EXPECT_EQ(e.substr(0, 42), "IN;\nSP1;\nLT;\nSP1;\nPU100 -200;\nPD110 -220;\n");
}

// Collects the pen numbers in file order, the header's included. atoi stops at the semicolon, and
// moving past the two letters keeps find from returning the same match again.
std::vector<int> PenSequence(const std::string& plot) {
    std::vector<int> pens;
    size_t at = 0;
    while ((at = plot.find("SP", at)) != std::string::npos) {
        pens.push_back(std::atoi(plot.c_str() + at + 2));
        at += 2;
    }
    return pens;
}

TEST(Plot, PensCycleThroughFourteen) {
    auto s = FreshState();
    s->m_activeFigure = 16;
    s->m_figureVisible.fill(1);
    // Figure 3 is skipped without leaving a gap in the pens: the 15 visible figures take 1 to 14
    // and then 1 again. A pen counted by figure index would jump from 3 to 5 here.
    s->m_figureVisible[3] = 0;  // 15 visible figures among the 16 completed
    const std::vector<int> expected = {
        1,                                                  // header
        1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 11, 12, 13, 14, 1,  // figures
        2,                                                  // squares
        2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1,      // trajectories 1..14
        2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};                // trajectories 15..25
    EXPECT_EQ(PenSequence(FormatPlot(*s)), expected);
}

TEST(Plot, NoCompletedFigure) {
    auto s = FreshState();
    // Visibility is set on every figure to show that it isn't enough: with no completed figure
    // neither sticks nor squares are drawn. The pen for the squares is selected all the same.
    s->m_figureVisible.fill(1);
    s->m_trajectories[24][0] = Point{1, 1};
    s->m_trajectories[24][1] = Point{2, 3};
    s->m_trajectoryMax[24] = 2;
    std::string e = "IN;\nSP1;\nLT;\nSP2;\n";
    const int pens[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                        1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 11, 12};
    for (int pen : pens)
        e += Fmt("SP%d;\n", pen);
    // Only the last trajectory has points, so its strokes come after all 25 pen selections, drawn
    // with pen 12.
    e += "PU10 -10;\nPD20 -30;\n";
    EXPECT_EQ(FormatPlot(*s), e);
}

// The other plot tests compare against text built here; this one asks an independent HPGL reader
// whether it can draw the file. It checks that an SVG comes out, not what the picture looks like.
TEST(Plot, RendersWithHp2xx) {
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "hp2xx not installed";
    TempFolder folder;
    auto s = FreshState();
    s->m_activeFigure = 1;
    const Point pts[21] = {{300, 500}, {280, 500}, {285, 490}, {290, 420}, {300, 350}, {300, 250},
                           {320, 300}, {330, 350}, {335, 365}, {320, 500}, {300, 500}, {305, 490},
                           {310, 420}, {310, 350}, {310, 250}, {290, 300}, {280, 350}, {275, 365},
                           {305, 240}, {305, 225}, {305, 190}};
    for (int k = 0; k < 21; ++k)
        s->m_figures[0][k] = pts[k];
    for (int k = 0; k < 20; ++k)
        s->m_headOutline[0][k] = Point{305 + (k % 5), 200 + k};
    s->m_figureCg[0] = Point{305, 330};
    s->m_trajectories[0][0] = Point{100, 100};
    s->m_trajectories[0][1] = Point{200, 150};
    s->m_trajectoryMax[0] = 2;
    const std::string plot = folder / "figure.plt";
    ASSERT_TRUE(WritePlotFile(*s, plot));
    const std::string svg = folder / "figure.svg";
    // Runs inside the folder so the file names can stay relative. Input comes from /dev/null so
    // the program can't wait for a key, and its output is kept to be shown if the exit status is
    // wrong.
    const std::string command = "cd '" + folder.Path() +
                                "' && hp2xx -q -m svg -f figure.svg figure.plt </dev/null "
                                ">hp2xx.out 2>&1";
    const int status = std::system(command.c_str());
    // The exit status has a meaning only if the process ended by itself, so this has to be checked
    // first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(folder / "hp2xx.out");
    const std::string rendered = ReadFile(svg);
    EXPECT_GT(rendered.size(), 100u);
    EXPECT_NE(rendered.find("<svg"), std::string::npos);
}

TEST(LogFile, EntriesOneALineThenEmptied) {
    TempFolder folder;
    auto s = FreshState();
    ASSERT_TRUE(s->AppendLogEntry("D   1.50 m."));
    ASSERT_TRUE(s->AppendLogEntry("A  45 grados"));
    ASSERT_TRUE(s->AppendLogEntry("D  12.25 m."));
    EXPECT_EQ(FormatLog(*s), "D   1.50 m.\nA  45 grados\nD  12.25 m.\n");
    ASSERT_TRUE(WriteLogFile(*s, folder / "acciones.log"));
    EXPECT_EQ(ReadFile(folder / "acciones.log"), "D   1.50 m.\nA  45 grados\nD  12.25 m.\n");
    // A successful write empties the log. The tests on failed writes rely on the same count to
    // show that nothing was lost.
    EXPECT_EQ(s->m_logCount, 0);

    // Logging off and nothing held: an empty file all the same.
    s->m_logEnabled = 0;
    ASSERT_TRUE(WriteLogFile(*s, folder / "vacio.log"));
    EXPECT_TRUE(FileExists(folder / "vacio.log"));
    EXPECT_EQ(ReadFile(folder / "vacio.log"), "");
}

// Failed log writes keep the entries and whatever file was there.
TEST(LogFile, FailedWriteKeepsTheLogAndTheOldFile) {
    TempFolder folder;
    auto s = FreshState();
    // Forty entries of 13 bytes, newline included, make 520 bytes, well over the 100-byte limit
    // used below, so the write is cut short part of the way through.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(s->AppendLogEntry("A  90 grados"));

    // A folder that does not exist.
    EXPECT_FALSE(WriteLogFile(*s, folder / "absent/acciones.log"));
    EXPECT_EQ(s->m_logCount, 40);
    // The writer must not create the missing folder either.
    EXPECT_FALSE(FileExists(folder / "absent"));

    // The disk fills up half-way: the old file stays whole.
    const std::string path = folder / "acciones.log";
    WriteRawFile(path, "D   1.00 m.\n");
    // Starts true so that only the call itself can make it false.
    bool written = true;
    WithFileSizeLimit(100, [&] { written = WriteLogFile(*s, path); });
    EXPECT_FALSE(written);
    EXPECT_EQ(s->m_logCount, 40);
    EXPECT_EQ(ReadFile(path), "D   1.00 m.\n");
    // The old log is the only entry, so the interrupted write left no partial file beside it.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"acciones.log"});

    // A full device.
    if (FileExists("/dev/full")) {
        // /dev/full can be opened, but writing to it fails for lack of space, so the error comes
        // later than with a missing folder.
        EXPECT_FALSE(WriteLogFile(*s, "/dev/full"));
        EXPECT_EQ(s->m_logCount, 40);
    }
}

TEST(LogFile, ReadOnlyFolderKeepsTheLogAndTheOldFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: permissions do not stop writes";
    TempFolder folder;
    // The folder starts writable so the old file can be put in it, and is closed afterwards. Mode
    // 0555 prevents new names in the folder; it doesn't by itself protect the content of a file
    // already there.
    ASSERT_EQ(mkdir((folder / "ro").c_str(), 0755), 0);
    const std::string path = folder / "ro/acciones.log";
    WriteRawFile(path, "old\n");
    ASSERT_EQ(chmod((folder / "ro").c_str(), 0555), 0);
    auto s = FreshState();
    ASSERT_TRUE(s->AppendLogEntry("A  90 grados"));
    const ExportResult r = SaveResults(*s, path);
    // Matched and written are separate results: the path did ask for a log, and only the writing
    // failed.
    EXPECT_TRUE(r.logMatched);
    EXPECT_FALSE(r.logWritten);
    EXPECT_EQ(s->m_logCount, 1);
    EXPECT_EQ(ReadFile(path), "old\n");
}

// Which outputs a path selects, and what the file holds in the end.
TEST(SaveResults, PathWordsChooseTheOutputs) {
    enum Holds { kNothing, kData, kPlot, kLog };
    struct Case {
        const char* folderName;  // created first when not empty
        const char* name;
        bool txt, plt, log;
        Holds holds;
    };
    // The words are looked for anywhere in the whole path, folders included, and in lower case
    // only, so "salto.TXT" selects nothing. Every match writes to the same path, in the order data
    // text, plot, log, and each output replaces the one before. "txt-log.plt" therefore reports
    // three writes but ends up holding the log.
    const Case cases[] = {
        {"", "salto.txt", true, false, false, kData},
        {"", "salto.plt", false, true, false, kPlot},
        {"", "acciones.log", false, false, true, kLog},
        {"", "salto.TXT", false, false, false, kNothing},
        {"", "salto.dat", false, false, false, kNothing},
        {"plt", "salto.txt", true, true, false, kPlot},  // folder holds "plt"
        {"", "txt-log.plt", true, true, true, kLog},     // the last match stays
        {"", "a.txtplt", true, true, false, kPlot},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the entry count at the end isn't affected by earlier
        // cases.
        TempFolder folder;
        const std::string& root = folder.Path();
        // The temporary folder's name is part of the path being searched, so one of the words in
        // it would select outputs that the table doesn't expect. The skip leaves the whole test,
        // including the cases still to come.
        if (root.find("txt") != std::string::npos || root.find("plt") != std::string::npos ||
            root.find("log") != std::string::npos) {
            GTEST_SKIP() << "the temporary folder's own path holds one of the words";
        }
        std::string dir = folder.Path();
        if (*c.folderName != '\0') {
            dir = folder / c.folderName;
            ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        }
        const std::string path = dir + "/" + c.name;
        auto s = FreshState();
        // One entry is enough to see whether the log was written: the count drops to 0 if it was
        // and stays at 1 otherwise.
        ASSERT_TRUE(s->AppendLogEntry("A  30 grados"));
        const ExportResult r = SaveResults(*s, path);
        EXPECT_EQ(r.dataTextMatched, c.txt) << path;
        EXPECT_EQ(r.plotMatched, c.plt) << path;
        EXPECT_EQ(r.logMatched, c.log) << path;
        EXPECT_EQ(r.dataText.written, c.txt) << path;
        EXPECT_EQ(r.plotWritten, c.plt) << path;
        EXPECT_EQ(r.logWritten, c.log) << path;
        EXPECT_EQ(s->m_logCount, c.log ? 0 : 1) << path;
        switch (c.holds) {
            case kNothing:
                EXPECT_FALSE(FileExists(path)) << path;
                break;
            case kData:
                EXPECT_EQ(ReadFile(path).substr(0, 14), "Kinovex 2.1\n \n") << path;
                break;
            case kPlot:
                EXPECT_EQ(ReadFile(path).substr(0, 13), "IN;\nSP1;\nLT;\n") << path;
                break;
            case kLog:
                EXPECT_EQ(ReadFile(path), "A  30 grados\n") << path;
                break;
        }
        // Outputs that share a path leave one file, with no temporary ones next to it. When
        // nothing matches, the folder stays empty.
        EXPECT_EQ(FolderEntries(dir).size(), c.holds == kNothing ? 0u : 1u) << path;
    }
}

TEST(SaveResults, EmptyPathWritesNothing) {
    auto s = FreshState();
    ASSERT_TRUE(s->AppendLogEntry("A  30 grados"));
    // Formatting the data text would overwrite this value, so finding 7 afterwards shows that it
    // wasn't even attempted.
    s->m_measureLengthX = 7.0;
    const ExportResult r = SaveResults(*s, "");
    EXPECT_FALSE(r.dataTextMatched || r.plotMatched || r.logMatched);
    EXPECT_EQ(s->m_logCount, 1);
    EXPECT_EQ(s->m_measureLengthX, 7.0);
}

TEST(SaveResults, ScaleFallbackIsReportedAndTheMessageIsExact) {
    TempFolder folder;
    auto s = FreshState();
    // The fallback is a warning, not a failure: the file is still written, with the 1:1 scale.
    s->m_refLengthY = 0.0;
    const ExportResult r = SaveResults(*s, folder / "salto.txt");
    EXPECT_TRUE(r.dataText.scaleFallback);
    EXPECT_TRUE(r.dataText.written);
    // The two escapes are the UTF-8 bytes of an accented a. A hex escape takes in every hex digit
    // that follows it, and here the space after the second one ends it.
    EXPECT_STREQ(kExportScaleMessage,
                 "Las escalas no son correctas. \n Se usar\xC3\xA1 escala 1:1 ");
}

}  // namespace
