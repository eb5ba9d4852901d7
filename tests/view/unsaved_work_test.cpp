// Unsaved work: which actions count as a change, and what the question
// "¿Desea guardar los cambios?" does before "Recuperar", "IniDat" and closing.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "files/coordinates_file.h"
#include "files/safe_file_writer.h"
#include "headless/recording_canvas.h"
#include "support/temp_folder.h"
#include "support/test_platform.h"
#include "view/commands.h"
#include "view/open_messages.h"
#include "view/view.h"

namespace {

using Strings = std::vector<std::string>;

// A view on the scripted platform whose commands and clicks are painted, as
// the window paints after every handler.
struct Session {
    // Runs every pass the view asks for and fails the test if the view never stops asking. What is
    // drawn is thrown away; the paint is run for its effect on the view.
    void Paint() {
        EXPECT_TRUE(platform.repaint.PaintPending([&](const RepaintArea&) {
            RecordingCanvas canvas;
            view.OnDraw(canvas);
        }));
    }
    void Command(int id) {
        view.OnCommand(id);
        Paint();
    }
    // Press and release fall on the same point, and the paint comes only after both.
    void Click(int x, int y) {
        view.OnLButtonDown(0, Point{x, y});
        view.OnLButtonUp(0, Point{x, y});
        Paint();
    }
    // Must be called before the command that raises the question. Ok stands for "Sí", while No,
    // Cancel and Close are the other ways out.
    void AnswerSaveChanges(DialogAnswer::Kind kind) {
        platform.QueueAnswer("SaveChanges", DialogAnswer{kind, {}, {}});
    }

    // Declared before the view because members are built in this order and the view is constructed
    // from the platform.
    TestPlatform platform;
    CVorView view{platform};
};

// Some cases write straight to the view's fields without telling it, and IsModified must still
// notice. Work put back to its earlier value does not count, so having been written to is not
// enough to be modified.
TEST(UnsavedWork, OnlyChangesToTheWorkCount) {
    struct Case {
        const char* name;
        std::function<void(Session&)> act;
        bool modified;
    };
    const std::vector<Case> cases = {
        {"nothing done", [](Session&) {}, false},
        {"a mode armed and a paint", [](Session& t) { t.Command(cmd::kDigitize21); }, false},
        {"figure and trajectory selection",
         [](Session& t) {
             // Arming a mode and moving the selection change where the next click goes, not the
             // work itself.
             t.Command(cmd::kDigitize21);
             t.Command(cmd::kTrajectoryForward);
             t.Command(cmd::kNextTrajectory);
             t.Command(cmd::kNextLandmark);
         },
         false},
        {"background colour",
         [](Session& t) {
             t.platform.QueueColor(true, MakeRgb(1, 2, 3));
             t.Command(cmd::kBackgroundColor);
         },
         false},
        {"a landmark clicked",
         [](Session& t) {
             // The same mode alone leaves the work unmodified in the cases above; it is the click
             // that places a landmark.
             t.Command(cmd::kDigitize21);
             t.Click(100, 200);
         },
         true},
        {"a trajectory point",
         [](Session& t) {
             t.Command(cmd::kMarkTrajectory);
             t.Click(30, 40);
         },
         true},
        {"a distance measured",
         [](Session& t) {
             // A distance takes two clicks, one for each end.
             t.Command(cmd::kDistance);
             t.Click(10, 10);
             t.Click(50, 10);
         },
         true},
        {"the origin moved",
         [](Session& t) {
             t.Command(cmd::kOrigin);
             t.Click(70, 80);
         },
         true},
        {"a reference length typed", [](Session& t) { t.view.m_refLengthX = 2.0; }, true},
        {"a landmark put back as it was",
         [](Session& t) {
             // Landmarks start at (0, 0), so the second assignment restores the opening state.
             t.view.m_figures[3][4] = Point{9, 9};
             t.view.m_figures[3][4] = Point{0, 0};
         },
         false},
    };
    for (const Case& c : cases) {
        // A new session for each case, so no change carries over to the next.
        Session t;
        c.act(t);
        EXPECT_EQ(t.view.IsModified(), c.modified) << c.name;
    }
}

TEST(UnsavedWork, SavesAndLoadsThatSucceedClearIt) {
    TempFolder folder;
    Session t;
    TestPlatform& m_platform = t.platform;
    CVorView& m_view = t.view;
    auto Command = [&](int id) { t.Command(id); };
    auto AnswerSaveChanges = [&](DialogAnswer::Kind kind) { t.AnswerSaveChanges(kind); };
    m_view.m_figures[0][0] = Point{200, 500};
    ASSERT_TRUE(m_view.IsModified());

    // A save that cannot be written keeps the work unsaved.
    m_platform.QueuePath("SaveFile", true, folder / "missing/a.txt");
    // Saving writes a pair of files, a .### and a .txt, whichever name was chosen. The folder
    // "missing" does not exist, so both fail with ENOENT, and one message names the two. It has to
    // be announced before the command runs.
    m_platform.ExpectMessage(SaveFailureMessage(
        {{folder / "missing/a.###", ENOENT}, {folder / "missing/a.txt", ENOENT}}));
    Command(cmd::kSaveCoordinates);
    EXPECT_EQ(m_platform.messages.size(), 1u);
    EXPECT_TRUE(m_view.IsModified());

    m_platform.QueuePath("SaveFile", true, folder / "a.txt");
    // This also writes a.###, which the last load of this test opens.
    Command(cmd::kSaveCoordinates);
    EXPECT_FALSE(m_view.IsModified());

    // A file that cannot be opened loads nothing and keeps the work as it was.
    m_view.m_figures[0][1] = Point{5, 5};
    // The point just set is unsaved again, so "Recuperar" asks first; No lets it go on to the file
    // dialog.
    AnswerSaveChanges(DialogAnswer::No);
    m_platform.QueuePath("OpenFile", true, folder / "none.###");
    m_platform.ExpectMessage(CoordinatesNotOpenedMessage(folder / "none.###", ENOENT));
    Command(cmd::kLoadCoordinates);
    EXPECT_TRUE(m_view.IsModified());

    AnswerSaveChanges(DialogAnswer::No);
    m_platform.QueuePath("OpenFile", true, folder / "a.###");
    Command(cmd::kLoadCoordinates);
    EXPECT_FALSE(m_view.IsModified());
    // The file was saved before (5, 5) was set, so loading it takes that point back to (0, 0).
    EXPECT_EQ(m_view.m_figures[0][1], (Point{0, 0}));

    // The flag makes the work count as modified even though it still equals the file just loaded.
    m_view.SetModifiedFlag(true);
    EXPECT_TRUE(m_view.IsModified());
}

TEST(UnsavedWork, TheQuestionDecidesWhetherTheCommandGoesOn) {
    TempFolder folder;
    struct Case {
        const char* name;
        int command;
        DialogAnswer::Kind answer;
        // False for the other answers as well, where no save dialog opens.
        bool saveSucceeds;  // for "Sí"
        // Compared whole and in order, so one dialog too many or too few fails the case.
        Strings dialogs;    // what was shown after the question
        bool wentOn;        // the load or the reset happened
    };
    // The close box is recorded and treated as Cancel. A cancelled save also stops the command, so
    // "Sí" goes on only once the work has been saved.
    const Case cases[] = {
        {"Recuperar, No",
         cmd::kLoadCoordinates,
         DialogAnswer::No,
         false,
         {"SaveChanges no", "OpenFile ok"},
         true},
        {"Recuperar, Cancelar",
         cmd::kLoadCoordinates,
         DialogAnswer::Cancel,
         false,
         {"SaveChanges cancel"},
         false},
        {"Recuperar, close box",
         cmd::kLoadCoordinates,
         DialogAnswer::Close,
         false,
         {"SaveChanges cancel"},
         false},
        {"Recuperar, Sí and saved",
         cmd::kLoadCoordinates,
         DialogAnswer::Ok,
         true,
         {"SaveChanges ok", "SaveFile ok", "OpenFile ok"},
         true},
        {"Recuperar, Sí and the save cancelled",
         cmd::kLoadCoordinates,
         DialogAnswer::Ok,
         false,
         {"SaveChanges ok", "SaveFile cancel"},
         false},
        {"IniDat, No", cmd::kResetData, DialogAnswer::No, false, {"SaveChanges no"}, true},
        {"IniDat, Cancelar",
         cmd::kResetData,
         DialogAnswer::Cancel,
         false,
         {"SaveChanges cancel"},
         false},
        {"IniDat, Sí and saved",
         cmd::kResetData,
         DialogAnswer::Ok,
         true,
         {"SaveChanges ok", "SaveFile ok"},
         true},
        {"IniDat, Sí and the save cancelled",
         cmd::kResetData,
         DialogAnswer::Ok,
         false,
         {"SaveChanges ok", "SaveFile cancel"},
         false},
    };
    // The file "Recuperar" opens holds landmark 0 of figure 1 at (7, 8).
    {
        // Written directly from a separate view, so preparing the file needs no dialog and leaves
        // nothing behind in the cases' platforms.
        TestPlatform platform;
        CVorView source(platform);
        source.m_figures[0][0] = Point{7, 8};
        ASSERT_TRUE(WriteCoordinatesFile(source, folder / "load.###"));
    }
    for (const Case& c : cases) {
        TestPlatform platform;
        CVorView view(platform);
        view.m_figures[0][0] = Point{200, 500};
        platform.QueueAnswer("SaveChanges", DialogAnswer{c.answer, {}, {}});
        // Answers are queued only for the dialogs the case should reach: the save dialog after
        // "Sí", and the open dialog below only when the load goes on.
        if (c.answer == DialogAnswer::Ok)  // "Sí" opens the save dialog
            platform.QueuePath("SaveFile", c.saveSucceeds, folder / "saved.txt");
        if (c.command == cmd::kLoadCoordinates && c.wentOn)
            platform.QueuePath("OpenFile", true, folder / "load.###");
        view.OnCommand(c.command);
        EXPECT_EQ(platform.dialogs, c.dialogs) << c.name;
        // The three outcomes have different points: (200, 500) is the work kept, (7, 8) comes from
        // the loaded file and (0, 0) from the reset.
        const Point expected = !c.wentOn                            ? Point{200, 500}
                               : c.command == cmd::kLoadCoordinates ? Point{7, 8}
                                                                    : Point{0, 0};
        EXPECT_EQ(view.m_figures[0][0], expected) << c.name;
        // Sí saved the work as it was before the command.
        if (c.saveSucceeds) {
            // The chosen name was saved.txt, but its .### partner is read. By now the view holds
            // (7, 8) or (0, 0), so finding 200 and 500 in the file shows the save came before the
            // command replaced them.
            EXPECT_NE(ReadFile(folder / "saved.###").find("\n 0  200  500 \n"), std::string::npos)
                << c.name;
        }
    }
}

TEST(UnsavedWork, NothingIsAskedWithoutUnsavedWork) {
    Session t;
    TestPlatform& m_platform = t.platform;
    CVorView& m_view = t.view;
    // A question asked would fail the test and show in the dialogs.
    m_platform.QueuePath("OpenFile", false);
    // Without unsaved work the load goes straight to its file dialog, cancelled here, and the
    // reset opens no dialog at all.
    t.Command(cmd::kLoadCoordinates);
    t.Command(cmd::kResetData);
    // True means the caller may go on, here without having asked.
    EXPECT_TRUE(m_view.SaveModified());
    EXPECT_EQ(m_platform.dialogs, Strings({"OpenFile cancel"}));

    // With work: "No", and the command goes on. The analysis it cleared
    // holds no work, so closing then asks nothing.
    m_view.m_figures[0][0] = Point{1, 1};
    // Only one answer is queued, so it serves the reset and leaves none for SaveModified below.
    t.AnswerSaveChanges(DialogAnswer::No);
    t.Command(cmd::kResetData);
    EXPECT_EQ(m_view.m_figures[0][0], (Point{0, 0}));
    EXPECT_TRUE(m_view.SaveModified());
    // The list grew by one question only, the one before the reset.
    EXPECT_EQ(m_platform.dialogs, Strings({"OpenFile cancel", "SaveChanges no"}));
}

}  // namespace
