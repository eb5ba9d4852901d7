// The session kept for recovery gives back every field the dump shows: each
// journey is played to its end, its state written and restored into a fresh
// view, and the two dumps compared. A text cut short or damaged restores
// nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless/recording_canvas.h"
#include "replay/replay_runner.h"
#include "replay/state_dump.h"
#include "support/test_platform.h"
#include "view/session_state.h"
#include "view/view.h"

namespace {

namespace fs = std::filesystem;

void Paint(ScriptedPlatform& platform, CVorView& view) {
    EXPECT_TRUE(platform.repaint.PaintPending([&](const RepaintArea&) {
        RecordingCanvas canvas;
        view.OnDraw(canvas);
    }));
}

// Plays every journey in a folder of its own (with the test data as data/,
// as the journey tests do) and checks the round trip at its end.
TEST(SessionState, EveryJourneyEndsInAStateThatRestoresWhole) {
    const fs::path journeys = fs::path(KVX_TEST_DATA_DIR).parent_path() / "journeys";
    const fs::path work = fs::temp_directory_path() / ("kvx-session-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(KVX_TEST_DATA_DIR, work / "data", fs::copy_options::recursive);
    fs::current_path(work);
    int played = 0;
    for (const auto& entry : fs::directory_iterator(journeys)) {
        if (entry.path().extension() != ".kvs")
            continue;
        std::ifstream script(entry.path());
        std::ostringstream out;
        ReplayRunner runner(out);
        std::vector<std::string> ended;
        std::string text;
        runner.beforeEnd = [&](CVorView& view) {
            ended = DumpState(view);
            text = FormatSessionState(view);
        };
        std::string error;
        if (runner.Run(script, error) != 0 || ended.empty())
            continue;  // a journey of an unreadable line, or one with no view
        ++played;
        ScriptedPlatform platform;
        platform.strict = false;  // the journey's own messages may come again
        platform.desktop = runner.platform().desktop;
        platform.client = runner.platform().client;
        CVorView restored(platform);
        ASSERT_TRUE(RestoreSessionState(restored, text)) << entry.path();
        Paint(platform, restored);
        const std::vector<std::string> dump = DumpState(restored);
        ASSERT_EQ(dump.size(), ended.size()) << entry.path();
        for (std::size_t i = 0; i < dump.size(); ++i)
            EXPECT_EQ(dump[i], ended[i]) << entry.path();
    }
    EXPECT_GT(played, 20);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
}

TEST(SessionState, ATextCutShortOrDamagedRestoresNothing) {
    TestPlatform platform;
    CVorView view(platform);
    view.m_figures[2][3] = Point{11, -12};
    view.m_printHeader = "Salto\n\"largo\"";
    view.m_refLengthX = 1.0 / 3.0;
    const std::string text = FormatSessionState(view);

    TestPlatform other;
    CVorView fresh(other);
    const std::vector<std::string> before = DumpState(fresh);
    const std::string broken[] = {
        "",
        text.substr(0, text.size() / 2),    // a write cut short
        text.substr(0, text.size() - 4),    // the trailer lost
        "KVX session 2" + text.substr(13),  // another version
        text + "m_cgSex 1\n",               // something after the end
    };
    for (const std::string& t : broken) {
        EXPECT_FALSE(RestoreSessionState(fresh, t)) << t.size();
        EXPECT_EQ(DumpState(fresh), before);
    }
    // One field damaged or missing.
    for (const char* from : {"m_cgSex 0\n", "m_refLengthX 0.3333333333333333\n"}) {
        std::string t = text;
        const std::size_t at = t.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        for (const std::string& to : {std::string(), std::string(from).substr(0, 8) + " x\n"}) {
            std::string damaged = t;
            damaged.replace(at, std::string(from).size(), to);
            EXPECT_FALSE(RestoreSessionState(fresh, damaged)) << damaged.substr(at, 20);
            EXPECT_EQ(DumpState(fresh), before);
        }
    }
    ASSERT_TRUE(RestoreSessionState(fresh, text));
    EXPECT_EQ(fresh.m_figures[2][3], (Point{11, -12}));
    EXPECT_EQ(fresh.m_printHeader, "Salto\n\"largo\"");
    EXPECT_EQ(fresh.m_refLengthX, 1.0 / 3.0);
    EXPECT_TRUE(fresh.IsModified());  // the work was not saved before
}

// A text written before a field was kept lacks its line: it restores with
// the field's default, the rest as the full text gives it. The line present
// but damaged still restores nothing.
TEST(SessionState, ATextOfAnOlderBuildLackingLaterFieldsRestoresWithTheirDefaults) {
    TestPlatform platform;
    CVorView view(platform);
    view.m_figures[1][2] = Point{40, 50};
    view.m_flightTimesConfirmed = true;
    view.m_figureStamps[1] = CVorView::FilmStamp{8, 0.32};
    view.m_trajectoryStamps[17] = CVorView::FilmStamp{9, 0.36};
    struct Later {
        const char* name;
        std::function<void(CVorView&)> toDefault;
    };
    const Later later[] = {
        {"kinematics.flightTimesConfirmed", [](CVorView& v) { v.m_flightTimesConfirmed = false; }},
        {"film.figureStamps", [](CVorView& v) { v.m_figureStamps[1] = CVorView::FilmStamp{}; }},
        {"film.trajectoryStamps",
         [](CVorView& v) { v.m_trajectoryStamps[17] = CVorView::FilmStamp{}; }},
    };
    const std::string text = FormatSessionState(view);
    for (const Later& field : later) {
        SCOPED_TRACE(field.name);
        const std::size_t at = text.find(std::string("\n") + field.name + " ");
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = text.find('\n', at + 1);
        std::string older = text;
        older.erase(at + 1, end - at);
        ASSERT_EQ(older.find(field.name), std::string::npos);

        TestPlatform withoutPlatform;
        CVorView without(withoutPlatform);
        ASSERT_TRUE(RestoreSessionState(without, older));

        TestPlatform expectedPlatform;
        CVorView expected(expectedPlatform);
        ASSERT_TRUE(RestoreSessionState(expected, text));
        field.toDefault(expected);
        EXPECT_EQ(FormatSessionState(without), FormatSessionState(expected));
        EXPECT_EQ(without.m_figures[1][2], (Point{40, 50}));

        // Present but damaged: nothing restored.
        std::string damaged = text;
        damaged.replace(end - 1, 1, " x");
        TestPlatform damagedPlatform;
        CVorView fresh(damagedPlatform);
        const std::vector<std::string> before = DumpState(fresh);
        EXPECT_FALSE(RestoreSessionState(fresh, damaged));
        EXPECT_EQ(DumpState(fresh), before);
    }
}

// A text made with the memo of earlier texts is the text made afresh, field
// by field, whatever changed since: numbers, a double's sign, texts, the log
// and the picture's fields.
TEST(SessionState, ATextMadeWithTheMemoOfEarlierOnesIsTheFreshText) {
    TestPlatform platform;
    CVorView view(platform);
    SessionTextMemo memo;
    struct Change {
        const char* what;
        std::function<void(CVorView&)> apply;
    };
    const Change changes[] = {
        {"nothing", [](CVorView&) {}},
        {"a landmark", [](CVorView& v) { v.m_figures[4][7] = Point{321, 123}; }},
        {"a trajectory point", [](CVorView& v) { v.m_trajectories[24][299] = Point{-5, 6}; }},
        {"a length to zero", [](CVorView& v) { v.m_refLengthX = 0.0; }},
        {"the same length negative zero", [](CVorView& v) { v.m_refLengthX = -0.0; }},
        {"the header text", [](CVorView& v) { v.m_printHeader = "Salto de altura"; }},
        {"the header text as long, other letters",
         [](CVorView& v) { v.m_printHeader = "Salto de longit"; }},
        {"a log entry", [](CVorView& v) { v.AppendLogEntry("D  1.25 m."); }},
        {"the log entry rewritten", [](CVorView& v) { v.m_logEntries[0] = "D  1.26 m."; }},
        {"the picture's path and frame",
         [](CVorView& v) {
             v.m_imageOpenPath = "/datos/paso002.jpg";
             v.m_videoFrame = 7;
         }},
        {"the view moved", [](CVorView& v) { v.m_viewTransform.x = 12.5; }},
        {"a trajectory point's film picture",
         [](CVorView& v) { v.m_trajectoryStamps[42] = CVorView::FilmStamp{3, 0.12}; }},
        {"a figure's film picture",
         [](CVorView& v) { v.m_figureStamps[2] = CVorView::FilmStamp{5, 0.2}; }},
        {"a landmark noted doubtful by Seguir",
         [](CVorView& v) { v.m_follow.LandmarkNote(1, 4) = FollowNote{true, true, {7, 8}, 1.5, -2.5}; }},
        {"the flight times confirmed", [](CVorView& v) { v.m_flightTimesConfirmed = true; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(view);
        const std::string kept = FormatSessionState(view, &memo);
        EXPECT_EQ(kept, FormatSessionState(view));
    }
    // The memo's last text restores the last change.
    TestPlatform other;
    CVorView restored(other);
    ASSERT_TRUE(RestoreSessionState(restored, FormatSessionState(view, &memo)));
    EXPECT_EQ(restored.m_logEntries[0], "D  1.26 m.");
    EXPECT_EQ(restored.m_figures[4][7], (Point{321, 123}));
}

// Stamps of equal values hold their line whatever lies in the bytes between
// their fields: only the values are compared.
TEST(SessionState, EqualStampsAreNotWrittenAgainWhateverTheirPadding) {
    TestPlatform platform;
    CVorView view(platform);
    const auto stamp = [](CVorView::FilmStamp& at, unsigned char fill) {
        std::memset(static_cast<void*>(&at), fill, sizeof at);
        at.frame = 6;
        at.seconds = 0.24;
    };
    stamp(view.m_figureStamps[3], 0x00);
    stamp(view.m_trajectoryStamps[9], 0x00);
    SessionTextMemo memo;
    const std::string first = FormatSessionState(view, &memo);
    std::vector<std::string> kept;
    for (const SessionTextMemo::Field& f : memo.fields)
        kept.push_back(f.bytes);
    stamp(view.m_figureStamps[3], 0xa5);
    stamp(view.m_trajectoryStamps[9], 0xa5);
    EXPECT_EQ(FormatSessionState(view, &memo), first);
    ASSERT_EQ(memo.fields.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(memo.fields[i].bytes, kept[i]) << memo.fields[i].line.substr(0, 30);
}

}  // namespace

// The view indexes its arrays by the counters it keeps: a text holding one
// beyond where the view can bring it is damaged, and restores nothing; the
// last value the view can reach restores.
TEST(SessionState, ACounterBeyondTheViewsReachRestoresNothing) {
    TestPlatform platform;
    CVorView view(platform);
    const std::string text = FormatSessionState(view);
    auto withField = [&](const std::string& name, const std::string& values) {
        const std::size_t at = text.find("\n" + name + " ");
        EXPECT_NE(at, std::string::npos) << name;
        const std::size_t end = text.find('\n', at + 1);
        std::string t = text;
        t.replace(at + 1, end - at - 1, name + " " + values);
        return t;
    };
    auto repeated = [](int value, int times) {
        std::string s = std::to_string(value);
        for (int i = 1; i < times; ++i)
            s += " " + std::to_string(value);
        return s;
    };
    struct Case {
        const char* name;
        int last;  // the highest value the view reaches; one more is damage, as is -1
        int count;  // values on the line
    };
    const Case cases[] = {
        {"m_activeFigure", kMaxFigures - 1, 1},
        {"m_activeTrajectory", kMaxTrajectories - 1, 1},
        {"m_nextLandmark", kVertex, 1},
        {"m_logCount", kLogCapacity, 1},
        {"m_refClickCount", 2, 1},
        {"m_distClickCount", 2, 1},
        {"m_angleRefClickCount", 2, 1},
        {"m_angleClickCount", kAnglePointSlots, 1},
        {"m_trajectoryCount", kTrajectorySlots, kMaxTrajectories},
        {"m_trajectoryMax", kTrajectorySlots, kMaxTrajectories},
    };
    const std::vector<std::string> before = DumpState(view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int bad : {c.last + 1, -1, 2147483647}) {
            EXPECT_FALSE(RestoreSessionState(view, withField(c.name, repeated(bad, c.count))));
            EXPECT_EQ(DumpState(view), before);
        }
        TestPlatform otherPlatform;
        CVorView other(otherPlatform);
        EXPECT_TRUE(RestoreSessionState(other, withField(c.name, repeated(c.last, c.count))));
    }
}

// Lines of no field (a later build's) are passed over, however many; a
// field twice is damage.
TEST(SessionState, LinesOfNoFieldArePassedOverAndAFieldTwiceIsDamage) {
    TestPlatform platform;
    CVorView view(platform);
    view.m_figures[0][1] = Point{5, 6};
    const std::string text = FormatSessionState(view);
    const std::size_t end = text.rfind("end\n");
    ASSERT_NE(end, std::string::npos);
    std::string later = text.substr(0, end);
    for (int i = 0; i < 1000; ++i)
        later += "later.field" + std::to_string(i) + " 1 2 3\n";
    later += "later.field0 again\nend\n";
    TestPlatform otherPlatform;
    CVorView other(otherPlatform);
    ASSERT_TRUE(RestoreSessionState(other, later));
    EXPECT_EQ(other.m_figures[0][1], (Point{5, 6}));
    EXPECT_FALSE(RestoreSessionState(other, text.substr(0, end) + "m_cgSex 1\nend\n"));
}
