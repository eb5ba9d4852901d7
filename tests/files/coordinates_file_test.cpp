// The coordinates file and the real-coordinates text, byte for byte against
// texts built from their line formats, and the positional loader.
#include "files/coordinates_file.h"

#include <sys/stat.h>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/flight_fit.h"
#include "analysis/measurements.h"
#include "support/fresh_state.h"
#include "support/sample_flight.h"
#include "support/temp_folder.h"
#include "support/text_format.h"

namespace {

// Reference set 0: X 200 pixels for 2.5, Y -250 pixels for 1.25, origin
// (20, 700). Figure 1: landmark k at (60 + 80k, 650 - 100k), that is real
// (0.5 + k, 0.25 + 0.5k). Figure 2: every landmark at (300, 100), real
// (3.5, 3.0). Figures 3..25 hold (0, 0), real (-0.25, 3.5).
void FillTwoFigures(AnalysisState& s) {
    // Worked scale: X is 2.5 / 200 = 0.0125 per pixel and Y is 1.25 / -250, so a landmark above
    // the origin gets a positive height. Landmark 0 at (60, 650) gives (60 - 20) * 0.0125 = 0.5
    // and (650 - 700) * -0.005 = 0.25.
    s.m_refLengthX = 2.5;
    s.m_refPointsX = {Point{100, 50}, Point{300, 60}};
    s.m_refLengthY = 1.25;
    s.m_refPointsY = {Point{40, 500}, Point{45, 250}};
    s.m_origin = Point{20, 700};
    for (int k = 0; k < 21; ++k) {
        // From k = 7 on y is negative, and at k = 20 the point is (1660, -1350), so the sample
        // also covers signs and numbers wider than four characters.
        s.m_figures[0][k] = Point{60 + 80 * k, 650 - 100 * k};
        s.m_figures[1][k] = Point{300, 100};
    }
    // The expected texts below have no place for the active figure, so a save that let it through
    // would break the byte comparison.
    s.m_activeFigure = 2;
}

// Layout: an X line and a Y line, each a length and two points, then the origin, then 21 landmark
// lines for each of 25 figures. Nothing separates the figures, so a landmark belongs to a figure
// by position alone.
std::string ExpectedCoordinatesFile() {
    std::string t =
        "2.500000 100 50 300 60\n"
        "1.250000 40 500 45 250\n"
        "20 700\n";
    // The widths are minimums and each landmark line keeps a blank before its line end; both are
    // part of the byte-exact format.
    for (int k = 0; k < 21; ++k)
        t += Fmt("%2d %4d %4d \n", k, 60 + 80 * k, 650 - 100 * k);
    for (int k = 0; k < 21; ++k)
        t += Fmt("%2d %4d %4d \n", k, 300, 100);
    // Figures without landmarks are written too, as zeros, so the file has the same number of
    // lines whatever is filled in.
    for (int f = 2; f < 25; ++f)
        for (int k = 0; k < 21; ++k)
            t += Fmt("%2d %4d %4d \n", k, 0, 0);
    return t;
}

// Same order of figures and landmarks as the coordinates file, but without the three scale and
// origin lines.
std::string ExpectedRealText() {
    std::string t;
    for (int k = 0; k < 21; ++k)
        t += Fmt("%2d %6.3f %6.3f \n", k, 0.5 + k, 0.25 + 0.5 * k);
    for (int k = 0; k < 21; ++k)
        t += Fmt("%2d %6.3f %6.3f \n", k, 3.5, 3.0);
    // A landmark at pixel (0, 0) is converted like the others: (0 - 20) * 0.0125 = -0.25 and (0 -
    // 700) * -0.005 = 3.5.
    for (int f = 2; f < 25; ++f)
        for (int k = 0; k < 21; ++k)
            t += Fmt("%2d %6.3f %6.3f \n", k, -0.25, 3.5);
    return t;
}

// Counts line ends, so text after the last line end would not add a line.
int LineCount(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

TEST(CoordinatesPath, LastThreeCharactersBecomeHashes) {
    struct Case {
        const char* chosen;
        const char* expected;
    };
    // The rule counts characters from the end and gives no meaning to dots or slashes: "run.jpeg"
    // keeps its "j", and "dir.txt/x" loses the slash, which moves the result out of the folder. A
    // name shorter than three characters becomes just the three hashes. In "saltoñab" the last
    // three characters are four bytes, so cutting by bytes would leave half of the ñ behind.
    const Case cases[] = {
        {"/data/salto.txt", "/data/salto.###"},
        {"abcde", "ab###"},
        {"run.jpeg", "run.j###"},
        {"dir.txt/x", "dir.tx###"},
        {"ab", "###"},
        {"salto\xC3\xB1"
         "ab",
         "salto###"},  // "saltoñab": ñ is one character
        {"a\xC3\xB1"
         "o.txt",
         "a\xC3\xB1"
         "o.###"},  // "año.txt"
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoordinatesPathFor(c.chosen), c.expected) << c.chosen;
}

TEST(CoordinatesFile, SaveWritesBothFilesByteExact) {
    TempFolder folder;
    auto state = FreshState();
    FillTwoFigures(*state);
    // One chosen name gives two files: the real coordinates go to the name itself, the pixel
    // coordinates to the name with hashes.
    const SaveCoordinatesResult r = SaveCoordinates(*state, folder / "run1.txt");
    EXPECT_TRUE(r.coordinatesWritten);
    EXPECT_TRUE(r.realCoordinatesWritten);

    const std::string coords = ReadFile(folder / "run1.###");
    EXPECT_EQ(coords, ExpectedCoordinatesFile());
    // 3 lines of scale and origin + 25 * 21 landmarks = 528.
    EXPECT_EQ(LineCount(coords), 528);
    // Spot checks of the widths, written out.
    EXPECT_NE(coords.find("\n 0   60  650 \n"), std::string::npos);
    // -1350 takes five characters in a field of four: the line grows and the number is not cut.
    EXPECT_NE(coords.find("\n20 1660 -1350 \n"), std::string::npos);
    EXPECT_NE(coords.find("\n 7    0    0 \n"), std::string::npos);

    const std::string real = ReadFile(folder / "run1.txt");
    EXPECT_EQ(real, ExpectedRealText());
    // 25 * 21 = 525, as this text has no scale or origin lines.
    EXPECT_EQ(LineCount(real), 525);
    // 17 characters are one line without its line end: 2 for the index, 6 for each number and 3
    // blanks.
    EXPECT_EQ(real.substr(0, 17), " 0  0.500  0.250 ");
    EXPECT_NE(real.find("\n20 20.500 10.250 \n"), std::string::npos);
    EXPECT_NE(real.find("\n 0 -0.250  3.500 \n"), std::string::npos);
    // The exact listing also shows that saving leaves no temporary file behind.
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"run1.###", "run1.txt"}));
}

TEST(CoordinatesFile, ZeroReferenceGivesInfAndNanText) {
    auto state = FreshState();
    // Both references span zero pixels along their own axis, so each conversion divides by zero.
    // The result must be the text of the floating-point values, not a crash or a replaced number.
    state->m_refPointsX = {Point{10, 0}, Point{10, 5}};  // no x difference
    state->m_refPointsY = {Point{0, 7}, Point{3, 7}};    // no y difference
    state->m_origin = Point{100, 200};
    // 50 pixels past the origin on both axes: 50 / 0 is inf twice. Landmark 2 below is at -50 and
    // +100, hence -inf and inf.
    state->m_figures[0][0] = Point{150, 250};
    state->m_figures[0][1] = Point{100, 200};  // at the origin: 0 / 0
    state->m_figures[0][2] = Point{50, 300};
    std::string expected = " 0    inf    inf \n";
    // Whether a NaN from 0 / 0 prints with a minus sign depends on the platform, so its text is
    // not spelled out here.
    expected += " 1 " + RuntimeNanText(6) + " " + RuntimeNanText(6) + " \n";
    expected += " 2   -inf    inf \n";
    // The remaining landmarks are at (0, 0), that is -100 and -200 from the origin, so both
    // numbers are -inf.
    for (int k = 3; k < 21; ++k)
        expected += Fmt("%2d   -inf   -inf \n", k);
    for (int f = 1; f < 25; ++f)
        for (int k = 0; k < 21; ++k)
            expected += Fmt("%2d   -inf   -inf \n", k);
    EXPECT_EQ(FormatRealCoordinatesText(*state), expected);
}

TEST(CoordinatesFile, ChosenNameEndingInHashesKeepsTheLoadableFile) {
    TempFolder folder;
    auto state = FreshState();
    FillTwoFigures(*state);
    // "keep.###" maps to itself, so both files would have the same path. The pixel coordinates
    // win, since they are what can be loaded again, and the result reports the real text as not
    // written.
    const SaveCoordinatesResult r = SaveCoordinates(*state, folder / "keep.###");
    EXPECT_TRUE(r.coordinatesWritten);
    EXPECT_FALSE(r.realCoordinatesWritten);
    EXPECT_EQ(ReadFile(folder / "keep.###"), ExpectedCoordinatesFile());
}

TEST(CoordinatesFile, SaveIntoMissingFolderWritesNothing) {
    TempFolder folder;
    auto state = FreshState();
    // The missing folder is not created either: the listing below stays empty.
    const SaveCoordinatesResult r = SaveCoordinates(*state, folder / "absent/run.txt");
    EXPECT_FALSE(r.coordinatesWritten);
    EXPECT_FALSE(r.realCoordinatesWritten);
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(CoordinatesFile, LoadIntoFreshStateRestoresEverythingAndRecomputesCg) {
    for (int sex : {0, 1}) {
        TempFolder folder;
        WriteRawFile(folder / "run1.###", ExpectedCoordinatesFile());
        auto state = FreshState();
        state->m_cgSex = sex;
        // Values that no landmark here produces: a center of gravity that loading forgot to
        // recompute would still show 777.
        state->m_figureCg.fill(Point{777, 777});
        // A landmark left in a figure that the file holds as zeros; loading must overwrite it, not
        // merge with it.
        state->m_figures[3][3] = Point{5, 5};
        state->m_activeFigure = 4;
        state->m_figureVisible[6] = 1;
        ASSERT_TRUE(LoadCoordinatesFile(*state, folder / "run1.###"));

        EXPECT_EQ(state->m_refLengthX, 2.5);
        EXPECT_EQ(state->m_refLengthY, 1.25);
        // The measuring lengths have no field of their own in the file; loading sets them from the
        // reference lengths.
        EXPECT_EQ(state->m_measureLengthX, 2.5);
        EXPECT_EQ(state->m_measureLengthY, 1.25);
        EXPECT_EQ(state->m_refPointsX[0], (Point{100, 50}));
        EXPECT_EQ(state->m_refPointsX[1], (Point{300, 60}));
        EXPECT_EQ(state->m_refPointsY[0], (Point{40, 500}));
        EXPECT_EQ(state->m_refPointsY[1], (Point{45, 250}));
        EXPECT_EQ(state->m_origin, (Point{20, 700}));
        for (int k = 0; k < 21; ++k) {
            EXPECT_EQ(state->m_figures[0][k], (Point{60 + 80 * k, 650 - 100 * k}));
            EXPECT_EQ(state->m_figures[1][k], (Point{300, 100}));
        }
        EXPECT_EQ(state->m_figures[3][3], (Point{0, 0}));
        // Landmarks all at (300, 100): 0.9999 of the point truncated (female),
        // the point itself (male).
        EXPECT_EQ(state->m_figureCg[1], sex == 0 ? (Point{299, 99}) : (Point{300, 100}));
        // Figures with all landmarks at (0, 0) are recomputed as well, which replaces the 777 set
        // above.
        for (int f = 2; f < 25; ++f)
            EXPECT_EQ(state->m_figureCg[f], (Point{0, 0})) << f;
        // The expected center of figure 1 comes from running the computation on a second state
        // with the same landmarks and sex. ComputeFigureCg counts figures from 1, while the arrays
        // count from 0.
        auto check = FreshState();
        check->m_cgSex = sex;
        check->m_figures[0] = state->m_figures[0];
        ComputeFigureCg(*check, 1);
        EXPECT_EQ(state->m_figureCg[0], check->m_figureCg[0]);
        // Not part of the file.
        EXPECT_EQ(state->m_activeFigure, 4);
        // Figure 7 keeps the flag set before the load and figure 1 the fresh default.
        EXPECT_EQ(state->m_figureVisible[6], 1);
        EXPECT_EQ(state->m_figureVisible[0], 1);
    }
}

TEST(CoordinatesFile, SaveThenLoadRoundTrips) {
    TempFolder folder;
    auto saved = FreshState();
    // Seven decimals, one more than the file keeps; the load below gets 2.123457.
    saved->m_refLengthX = 2.1234567;
    saved->m_refLengthY = -0.5;
    saved->m_refPointsX = {Point{-12, 3}, Point{4000, -7}};
    // Numbers longer than the four-character field and negative ones: the blanks between the
    // fields still keep them apart.
    saved->m_refPointsY = {Point{8, 99999}, Point{-1, -123456}};
    saved->m_origin = Point{-3, 1234};
    // k * 1000 - f is different for each of the 525 landmarks, so two swapped or shifted landmarks
    // cannot go unnoticed.
    for (int f = 0; f < 25; ++f)
        for (int k = 0; k < 21; ++k)
            saved->m_figures[f][k] = Point{f * 37 - k * 11, k * 1000 - f};
    ASSERT_TRUE(SaveCoordinates(*saved, folder / "all.txt").coordinatesWritten);

    auto loaded = FreshState();
    ASSERT_TRUE(LoadCoordinatesFile(*loaded, folder / "all.###"));
    EXPECT_EQ(loaded->m_refLengthX, 2.123457);
    EXPECT_EQ(loaded->m_refLengthY, -0.5);
    EXPECT_EQ(loaded->m_refPointsX, saved->m_refPointsX);
    EXPECT_EQ(loaded->m_refPointsY, saved->m_refPointsY);
    EXPECT_EQ(loaded->m_origin, saved->m_origin);
    for (int f = 0; f < 25; ++f)
        for (int k = 0; k < 21; ++k)
            EXPECT_EQ(loaded->m_figures[f][k], saved->m_figures[f][k]);
}

// A load that cannot open its file returns false and changes nothing. It must not even recompute
// the centers, unlike a file that opens but ends early.
TEST(CoordinatesFile, MissingFileLoadsNothing) {
    TempFolder folder;
    auto state = FreshState();
    state->m_figureCg[2] = Point{777, 777};
    state->m_figures[0][0] = Point{9, 9};
    EXPECT_FALSE(LoadCoordinatesFile(*state, folder / "none.###"));
    EXPECT_FALSE(LoadCoordinatesFile(*state, ""));
    EXPECT_EQ(state->m_figureCg[2], (Point{777, 777}));
    EXPECT_EQ(state->m_figures[0][0], (Point{9, 9}));
    EXPECT_EQ(state->m_refLengthX, 1.0);
}

// Opening a pipe for reading normally blocks until somebody opens it for writing. A loader that
// did so would hang here, so the test passes only if the call returns.
TEST(CoordinatesFile, PipeWithoutWriterLoadsNothingWithoutWaiting) {
    TempFolder folder;
    const std::string path = folder / "pipe.###";
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    auto state = FreshState();
    state->m_figures[0][0] = Point{9, 9};
    // The return value is left unchecked; what counts is that the call comes back and the state is
    // as before.
    LoadCoordinatesFile(*state, path);
    EXPECT_EQ(state->m_figures[0][0], (Point{9, 9}));
    EXPECT_EQ(state->m_refLengthX, 1.0);
}

TEST(CoordinatesFile, ShortFileKeepsWhatItDoesNotReach) {
    TempFolder folder;
    // Only the X line is there: the length 2.5 and the points (1, 2) and (3, 4).
    WriteRawFile(folder / "short.###", "2.5 1 2 3 4\n");
    auto state = FreshState();
    state->m_figures[0][0] = Point{9, 9};
    state->m_figureCg[5] = Point{777, 777};
    ASSERT_TRUE(LoadCoordinatesFile(*state, folder / "short.###"));
    EXPECT_EQ(state->m_refLengthX, 2.5);
    EXPECT_EQ(state->m_refPointsX[0], (Point{1, 2}));
    EXPECT_EQ(state->m_refPointsX[1], (Point{3, 4}));
    // From here on the file has no data, so the Y scale and the origin keep their fresh values.
    // The measuring lengths are still set from both reference lengths, read or not.
    EXPECT_EQ(state->m_refLengthY, 1.0);
    EXPECT_EQ(state->m_refPointsY[0], (Point{0, 0}));
    EXPECT_EQ(state->m_refPointsY[1], (Point{1, 1}));
    EXPECT_EQ(state->m_origin, (Point{0, 768}));
    EXPECT_EQ(state->m_measureLengthX, 2.5);
    EXPECT_EQ(state->m_measureLengthY, 1.0);
    EXPECT_EQ(state->m_figures[0][0], (Point{9, 9}));
    EXPECT_EQ(state->m_figureCg[5], (Point{0, 0}));  // recomputed all the same
}

// The real-coordinates text read as a coordinates file: values land where a
// read matches; the first '.' that no integer read can pass stops every read
// after it.
TEST(CoordinatesFile, OtherLayoutIsReadPositionally) {
    TempFolder folder;
    // How the reads go: "0" is the X length; "-0" is the first x and then "." ends that read;
    // ".250" is the Y length, as a floating-point read accepts the dot; "3" is the next x and
    // ".500" stops again.
    WriteRawFile(folder / "real.txt", " 0 -0.250  3.500 \n 1  1.000  0.500 \n");
    auto state = FreshState();
    state->m_refPointsX = {Point{11, 12}, Point{13, 14}};
    state->m_refPointsY = {Point{21, 22}, Point{23, 24}};
    state->m_origin = Point{5, 6};
    state->m_figures[0][0] = Point{9, 9};
    ASSERT_TRUE(LoadCoordinatesFile(*state, folder / "real.txt"));
    EXPECT_EQ(state->m_refLengthX, 0.0);
    EXPECT_EQ(state->m_refPointsX[0], (Point{0, 12}));  // "-0", then '.' stops the call
    EXPECT_EQ(state->m_refPointsX[1], (Point{13, 14}));
    EXPECT_EQ(state->m_refLengthY, 0.25);  // ".250"
    EXPECT_EQ(state->m_refPointsY[0], (Point{3, 22}));
    EXPECT_EQ(state->m_refPointsY[1], (Point{23, 24}));
    // The origin read meets ".500", which is no integer and is not consumed, so it and the
    // landmark reads after it store nothing.
    EXPECT_EQ(state->m_origin, (Point{5, 6}));
    EXPECT_EQ(state->m_measureLengthX, 0.0);
    EXPECT_EQ(state->m_measureLengthY, 0.25);
    EXPECT_EQ(state->m_figures[0][0], (Point{9, 9}));
}

// Files of the same layout from other writers: other line ends, other
// blanks, other spellings of the numbers, other landmark indices, no final
// line end, data after the last line. Each loads as the file this program
// writes.
TEST(CoordinatesFile, OtherWritersOfTheLayoutLoadAlike) {
    const std::string canonical = ExpectedCoordinatesFile();
    // The search goes on behind the inserted text. Some replacements contain what they replace,
    // such as a blank turned into tab, blank, tab, and searching again from the same place would
    // never end.
    auto replaceAll = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    // Joins the lines with single blanks: a blank is added only after a non-blank and never at the
    // start, and the one left by the last line end is removed.
    auto oneLine = [](const std::string& text) {
        std::string out;
        bool blank = false;
        for (char c : text) {
            const bool space = c == ' ' || c == '\n';
            if (space && !blank && !out.empty())
                out += ' ';
            if (!space)
                out += c;
            blank = space;
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out;
    };
    auto otherIndices = [&](const std::string& text) {
        // "%2d" indices 0..20 become 1..21, as a writer counting from 1 has them.
        std::string out;
        int line = 0;
        std::size_t start = 0;
        for (std::size_t end = text.find('\n'); end != std::string::npos;
             start = end + 1, end = text.find('\n', start)) {
            std::string row = text.substr(start, end - start + 1);
            // The first three lines have no index. In the others the index fills exactly two
            // characters, so " 0" is cut off and "1" put in its place; the rest of the line stays.
            if (++line > 3)
                row = Fmt("%d", std::stoi(row) + 1) + row.substr(2);
            out += row;
        }
        return out;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // "+25e-1" is 2.5 and the hexadecimal "0x1.4p0" is 1 + 4/16 = 1.25, so both lengths keep their
    // value. "+020 0700" must be read as decimal: taken as octal, the origin would become (16,
    // 448). The appended data comes after the last landmark and must not disturb what was read
    // before it.
    const std::vector<Case> cases = {
        {"CRLF line ends", replaceAll(canonical, "\n", "\r\n")},
        {"CR line ends", replaceAll(canonical, "\n", "\r")},
        {"tabs and runs of blanks", replaceAll(canonical, " ", "\t \t")},
        {"one line, no final line end", oneLine(canonical)},
        {"data after the last line", canonical + "Kinovex 2.1\n1 2 3\n\x1a"},
        {"lengths spelled otherwise",
         replaceAll(replaceAll(canonical, "2.500000", "+25e-1"), "1.250000", "0x1.4p0")},
        {"plus signs and leading zeros", replaceAll(canonical, "20 700", "+020 0700")},
        {"landmarks counted from 1", otherIndices(canonical)},
    };
    TempFolder folder;
    WriteRawFile(folder / "ours.###", canonical);
    auto expected = FreshState();
    ASSERT_TRUE(LoadCoordinatesFile(*expected, folder / "ours.###"));
    // A fresh state has 1.0 here, so 1.25 shows that the reference state was really filled from
    // the file; without this, two loads that read nothing would compare equal.
    ASSERT_EQ(expected->m_refLengthY, 1.25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A replacement that matched nothing would leave the file as it was and the case would
        // test nothing.
        ASSERT_NE(c.text, canonical);
        WriteRawFile(folder / "theirs.###", c.text);
        auto state = FreshState();
        ASSERT_TRUE(LoadCoordinatesFile(*state, folder / "theirs.###"));
        EXPECT_EQ(state->m_refLengthX, expected->m_refLengthX);
        EXPECT_EQ(state->m_refLengthY, expected->m_refLengthY);
        EXPECT_EQ(state->m_refPointsX, expected->m_refPointsX);
        EXPECT_EQ(state->m_refPointsY, expected->m_refPointsY);
        EXPECT_EQ(state->m_origin, expected->m_origin);
        // The indices are not stored and do not choose a slot, so a file counted from 1 must fill
        // the same landmarks.
        EXPECT_EQ(state->m_figures, expected->m_figures);
        EXPECT_EQ(state->m_figureCg, expected->m_figureCg);
    }
}

}  // namespace

// The file keeps no scale-set flags; a loaded analysis must fit its flight as
// the analysis that was saved did. Each case marks the scale as a user does
// on the sample's flight (the sand's marks one metre apart, or a vertical
// metre at x = 600), saves, and loads into analyses with other flags.
TEST(CoordinatesFile, LoadedScaleFitsTheFlightAsTheSavedOne) {
    using namespace sample_flight;
    struct Mark {
        ReferenceAxis axis;
        Point first, second;
    };
    // Pixel y grows downwards: from bottom to top the difference is 282 - 432 = -150 pixels for
    // one metre, from top to bottom +150.
    const Point bottom{600, 432}, top{600, 282};
    struct Case {
        const char* name;
        bool reset;  // "IniRef" before marking
        std::vector<Mark> marks;
        int setX, setY;
        bool truth;  // the take-off is the sample's
    };
    // The order of the two clicks gives the scale its sign, so a mark made the other way round
    // mirrors that axis and misses the sample's take-off. Such rows, and those without marks,
    // still have to give the same fit after loading.
    const Case cases[] = {
        {"x only", false, {{ReferenceAxis::X, kMarkLeft, kMarkRight}}, 1, 0, true},
        {"x only after IniRef", true, {{ReferenceAxis::X, kMarkLeft, kMarkRight}}, 1, 0, true},
        {"x only, right to left", false, {{ReferenceAxis::X, kMarkRight, kMarkLeft}}, 1, 0, false},
        {"y only, bottom to top", false, {{ReferenceAxis::Y, bottom, top}}, 0, 1, true},
        {"y only, top to bottom", false, {{ReferenceAxis::Y, top, bottom}}, 0, 1, false},
        {"both, y bottom to top",
         false,
         {{ReferenceAxis::X, kMarkLeft, kMarkRight}, {ReferenceAxis::Y, bottom, top}},
         1,
         1,
         true},
        {"both, y top to bottom",
         false,
         {{ReferenceAxis::X, kMarkLeft, kMarkRight}, {ReferenceAxis::Y, top, bottom}},
         1,
         1,
         false},
        {"none", false, {}, 0, 0, false},
        {"none after IniRef", true, {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        auto saved = FreshState();
        if (c.reset)
            saved->ResetReferences();
        for (const Mark& m : c.marks) {
            // The length is accepted first, then the two ends are clicked in the order of the
            // case.
            AcceptScaleLength(*saved, m.axis, 1.0);
            StoreReferenceClick(*saved, m.axis, m.first);
            StoreReferenceClick(*saved, m.axis, m.second);
        }
        // Checks the setup itself: the marks must have set the flags that the loaded states are
        // compared with below.
        ASSERT_EQ(saved->m_scaleSetX, c.setX);
        ASSERT_EQ(saved->m_scaleSetY, c.setY);
        for (int f = 0; f < kPictures; ++f) {
            const auto l = Landmarks(f);
            std::copy(l.begin(), l.end(), saved->m_figures[f].begin());
            // The centers are not in the file; they are computed here for the saved analysis, and
            // loading does the same for the others.
            ComputeFigureCg(*saved, f + 1);
        }
        ASSERT_TRUE(WriteCoordinatesFile(*saved, folder / "salto.###"));

        // Visibility and times are not in the file: every analysis shows the
        // twelve figures at the sample's rate.
        auto Fit = [&](AnalysisState& s) {
            for (int f = 0; f < kPictures; ++f) {
                s.m_figureVisible[f] = 1;
                // Picture f is taken at f / kFramesPerSecond, so the first one is at time 0.
                s.m_figureTime[f] = f / kFramesPerSecond;
            }
            // Each state is asked for its own scale, so a difference between the saved and the
            // loaded analysis reaches the fit.
            return ComputeFlightFit(s, FlightFitScale(s).scale);
        };
        const FlightFit before = Fit(*saved);
        // Required in the cases without marks too, so the comparison after loading always has a
        // valid fit to start from.
        ASSERT_EQ(before.fitInvalid, 0);
        if (c.truth) {
            // Within 1 % of the sample's true velocity; the comparisons after loading are far
            // tighter, as they set two fits of the same data against each other.
            EXPECT_NEAR(before.takeoff.vx, kVx, 0.01 * kVx);
            EXPECT_NEAR(before.takeoff.vy, kVy, 0.01 * kVy);
            EXPECT_NEAR(before.takeoff.angle, TrueAngle(), 0.5);
        }
        // The flags (X, Y) before loading: 0 gives (0, 0), 1 gives (1, 1) and 2 gives (0, 1).
        for (const int prior : {0, 1, 2}) {
            SCOPED_TRACE(prior);
            auto loaded = FreshState();
            loaded->m_scaleSetX = prior & 1;
            loaded->m_scaleSetY = prior >> 1 | (prior & 1);
            ASSERT_TRUE(LoadCoordinatesFile(*loaded, folder / "salto.###"));
            // The same flags are expected whatever was set before, so they have to follow from the
            // scale in the file and not from the state loaded into.
            EXPECT_EQ(loaded->m_scaleSetX, c.setX);
            EXPECT_EQ(loaded->m_scaleSetY, c.setY);
            const FlightScale a = FlightFitScale(*saved), b = FlightFitScale(*loaded);
            // Exact equality is possible because the marks are whole pixels, which the file holds
            // without rounding.
            EXPECT_EQ(b.scale.pixelsX, a.scale.pixelsX);
            EXPECT_EQ(b.scale.pixelsY, a.scale.pixelsY);
            const FlightFit after = Fit(*loaded);
            EXPECT_NEAR(after.takeoff.vx, before.takeoff.vx, 1e-9);
            EXPECT_NEAR(after.takeoff.vy, before.takeoff.vy, 1e-9);
            EXPECT_NEAR(after.takeoff.angle, before.takeoff.angle, 1e-9);
        }
    }
}
