// The view's file commands on the scripted platform: the dialogs they open
// (filter, default extension, initial name), the repaint they request, the
// scale message of the data text, and what reaches the disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "files/safe_file_writer.h"
#include "support/process_limits.h"
#include "support/temp_folder.h"
#include "support/test_platform.h"
#include "support/text_format.h"
#include "view/commands.h"
#include "view/view.h"

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class FileCommands : public ::testing::Test {
protected:
    void Answer(const char* dialog, const std::string& path) {
        m_platform.QueuePath(dialog, true, path);
    }
    void Cancel(const char* dialog) { m_platform.QueuePath(dialog, false); }
    // Runs a command and reports whether it asked for a full redraw.
    bool RunAndCheckFullRedraw(int id) {
        m_platform.repaint.Take();
        m_view.m_redrawImage = 0;
        m_view.OnCommand(id);
        const RepaintArea area = m_platform.repaint.Take();
        return !area.rects.empty() && m_view.m_redrawImage == 1 &&
               area.bounds == m_view.m_screenRect && area.erase;
    }

    TestPlatform m_platform;
    CVorView m_view{m_platform};
    TempFolder m_folder;
};

TEST_F(FileCommands, SaveCoordinatesDialogAndFiles) {
    m_view.m_figures[0][0] = Point{200, 500};
    Answer("SaveFile", m_folder / "run1.txt");
    EXPECT_TRUE(RunAndCheckFullRedraw(cmd::kSaveCoordinates));
    ASSERT_EQ(m_platform.fileDialogs.size(), 1u);
    EXPECT_EQ(m_platform.fileDialogs[0],
              (FileDialogOptions{false, "", "", "Coor. (*.txt)|*.txt||"}));
    EXPECT_TRUE(
        StartsWith(ReadFile(m_folder / "run1.###"),
                   "1.000000 0 0 1 1\n1.000000 0 0 1 1\n0 768\n 0  200  500 \n 1    0    0 \n"));
    EXPECT_TRUE(
        StartsWith(ReadFile(m_folder / "run1.txt"), " 0 200.000 -268.000 \n 1  0.000 -768.000 \n"));
    EXPECT_TRUE(m_platform.messages.empty());
}

TEST_F(FileCommands, LoadCoordinatesDialogAndState) {
    std::string text = "2.500000 100 700 300 700\n2.500000 0 100 1 300\n5 760\n";
    for (int k = 0; k < 21; ++k)
        text += Fmt("%2d %4d %4d \n", k, 300, 100);
    WriteRawFile(m_folder / "run1.###", text);
    // The times of the figures the load replaces go with them: neither the
    // film frames they were stored on nor the times typed for them.
    m_view.m_flightTimesConfirmed = true;
    m_view.m_figureStamps[0] = CVorView::FilmStamp{3, 0.12};
    m_view.m_trajectoryStamps[5] = CVorView::FilmStamp{4, 0.16};
    Answer("OpenFile", m_folder / "run1.###");
    EXPECT_TRUE(RunAndCheckFullRedraw(cmd::kLoadCoordinates));
    EXPECT_FALSE(m_view.m_flightTimesConfirmed);
    EXPECT_EQ(m_view.m_figureStamps[0].frame, -1);
    EXPECT_EQ(m_view.m_trajectoryStamps[5].frame, -1);
    EXPECT_EQ(m_view.ComputeKinematicsNow().timeBase, TimeBase::FrameRate);
    ASSERT_EQ(m_platform.fileDialogs.size(), 1u);
    EXPECT_EQ(m_platform.fileDialogs[0],
              (FileDialogOptions{true, "###", "", "Coor. (*.###)|*.###||"}));
    EXPECT_EQ(m_view.m_refLengthX, 2.5);
    EXPECT_EQ(m_view.m_measureLengthY, 2.5);
    EXPECT_EQ(m_view.m_origin, (Point{5, 760}));
    EXPECT_EQ(m_view.m_figures[0][20], (Point{300, 100}));
    EXPECT_EQ(m_view.m_figureCg[0], (Point{299, 99}));
    EXPECT_TRUE(m_platform.messages.empty());
}

TEST_F(FileCommands, CancelledOrMissingStillRedraws) {
    Cancel("SaveFile");
    EXPECT_TRUE(RunAndCheckFullRedraw(cmd::kSaveCoordinates));
    Cancel("OpenFile");
    EXPECT_TRUE(RunAndCheckFullRedraw(cmd::kLoadCoordinates));
    Answer("OpenFile", m_folder / "none.###");
    m_view.m_figureCg[3] = Point{7, 7};
    m_platform.ExpectMessage("No se ha podido abrir el fichero de coordenadas :\n" +
                             m_folder / "none.###" + "\nEl fichero no existe.");
    EXPECT_TRUE(RunAndCheckFullRedraw(cmd::kLoadCoordinates));
    EXPECT_EQ(m_view.m_figureCg[3], (Point{7, 7}));  // nothing was loaded
    EXPECT_TRUE(FolderEntries(m_folder.Path()).empty());
}

TEST_F(FileCommands, SaveResultsDialogNoRedrawAndScaleMessage) {
    m_view.m_refLengthX = 0.0;
    ASSERT_TRUE(m_view.AppendLogEntry("D   5.00 m."));
    Answer("SaveFile", m_folder / "salto.txt");
    m_platform.repaint.Take();
    m_platform.ExpectMessage("Las escalas no son correctas. \n Se usar\xC3\xA1 escala 1:1 ");
    m_view.OnCommand(cmd::kSaveResults);
    EXPECT_TRUE(m_platform.repaint.Take().rects.empty());
    ASSERT_EQ(m_platform.fileDialogs.size(), 1u);
    EXPECT_EQ(
        m_platform.fileDialogs[0],
        (FileDialogOptions{false, "", "",
                           "Datos (*.txt)|*.txt|Acciones (*.log)|*.log|Grafico (*.plt)|*.plt||"}));
    ASSERT_EQ(m_platform.messages.size(), 1u);
    EXPECT_EQ(m_platform.messages[0],
              "Las escalas no son correctas. \n Se usar\xC3\xA1 escala 1:1 ");
    EXPECT_EQ(m_view.m_measureLengthX, 1.0);
    EXPECT_EQ(m_view.m_measureLengthY, 1.0);
    EXPECT_TRUE(StartsWith(ReadFile(m_folder / "salto.txt"), "Kinovex 2.1\n \n"));
    EXPECT_EQ(m_view.m_logCount, 1);

    // The plot and the log give no message; the log empties.
    Answer("SaveFile", m_folder / "acciones.log");
    m_view.OnCommand(cmd::kSaveResults);
    EXPECT_EQ(m_platform.messages.size(), 1u);
    EXPECT_EQ(m_view.m_logCount, 0);
    EXPECT_EQ(ReadFile(m_folder / "acciones.log"), "D   5.00 m.\n");

    // An unopenable data text: one message with the file and the reason,
    // no scale change.
    m_view.m_measureLengthX = 7.0;
    Answer("SaveFile", m_folder / "absent/salto.txt");
    m_platform.ExpectMessage(SaveFailureMessage(m_folder / "absent/salto.txt", ENOENT));
    m_view.OnCommand(cmd::kSaveResults);
    ASSERT_EQ(m_platform.messages.size(), 2u);
    EXPECT_EQ(m_platform.messages[1], "No se ha podido grabar el fichero :\n" +
                                          (m_folder / "absent/salto.txt") + "\n" +
                                          std::strerror(ENOENT));
    EXPECT_EQ(m_view.m_measureLengthX, 7.0);

    Cancel("SaveFile");
    m_view.OnCommand(cmd::kSaveResults);
    EXPECT_TRUE(m_platform.repaint.Take().rects.empty());
    EXPECT_EQ(m_platform.messages.size(), 2u);
}

}  // namespace

namespace {

struct FailedSave {
    const char* name;
    int command;
    const char* chosen;  // the name chosen in the dialog, in the test folder
    const char* named;   // the file the message names
    bool diskFills;      // the disk fills during the write (else the folder is missing)
    int error;
    const char* alsoNamed = nullptr;  // a second file that failed (same reason)
};

}  // namespace

// A save that cannot be written says so once, naming each file that failed
// and the system's reason; the old file stays whole, the log keeps its entries and
// the scale in use stays as it was.
TEST_F(FileCommands, FailedSavesSayWhyOnceAndChangeNothingElse) {
    const FailedSave cases[] = {
        {"coordinates_missing_folder", cmd::kSaveCoordinates, "absent/run.txt", "absent/run.###",
         false, ENOENT, "absent/run.txt"},
        {"coordinates_disk_full", cmd::kSaveCoordinates, "run.txt", "run.###", true, EFBIG,
         "run.txt"},
        // The chosen name ends in "###": the one file is the loadable one.
        {"coordinates_only_disk_full", cmd::kSaveCoordinates, "solo.###", "solo.###", true, EFBIG},
        {"data_text_missing_folder", cmd::kSaveResults, "absent/datos.txt", "absent/datos.txt",
         false, ENOENT},
        {"data_text_disk_full", cmd::kSaveResults, "datos.txt", "datos.txt", true, EFBIG},
        {"plot_disk_full", cmd::kSaveResults, "dibujo.plt", "dibujo.plt", true, EFBIG},
        {"log_missing_folder", cmd::kSaveResults, "absent/acciones.log", "absent/acciones.log",
         false, ENOENT},
        {"log_disk_full", cmd::kSaveResults, "acciones.log", "acciones.log", true, EFBIG},
        // Both the data text and the log go to this path and fail: one message.
        {"text_and_log_disk_full", cmd::kSaveResults, "log.txt", "log.txt", true, EFBIG},
    };
    for (const FailedSave& c : cases) {
        SCOPED_TRACE(c.name);
        m_platform.messages.clear();
        const std::string old = "the old contents\n";
        if (c.diskFills) {
            WriteRawFile(m_folder / c.named, old);
            if (c.alsoNamed != nullptr)
                WriteRawFile(m_folder / c.alsoNamed, old);
        }
        m_view.m_logCount = 0;
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(m_view.AppendLogEntry("D   5.00 m."));
        m_view.m_refLengthX = 0.0;  // the data text would fall back to 1:1
        m_view.m_measureLengthX = 7.0;
        m_view.m_measureLengthY = 8.0;

        const std::string reason = std::strerror(c.error);
        const std::string expected =
            c.alsoNamed == nullptr
                ? "No se ha podido grabar el fichero :\n" + (m_folder / c.named) + "\n" + reason
                : "No se han podido grabar los ficheros :\n" + (m_folder / c.named) + "\n" +
                      reason + "\n" + (m_folder / c.alsoNamed) + "\n" + reason;
        Answer("SaveFile", m_folder / c.chosen);
        m_platform.ExpectMessage(expected);
        if (c.diskFills)
            WithFileSizeLimit(64, [&] { m_view.OnCommand(c.command); });
        else
            m_view.OnCommand(c.command);

        ASSERT_EQ(m_platform.messages.size(), 1u);
        EXPECT_EQ(m_platform.messages[0], expected);
        EXPECT_NE(m_platform.messages[0].find(std::strerror(c.error)), std::string::npos);
        EXPECT_EQ(m_view.m_logCount, 50);
        EXPECT_EQ(m_view.m_measureLengthX, 7.0);
        EXPECT_EQ(m_view.m_measureLengthY, 8.0);
        if (c.diskFills) {
            EXPECT_EQ(ReadFile(m_folder / c.named), old);
            if (c.alsoNamed != nullptr) {
                EXPECT_EQ(ReadFile(m_folder / c.alsoNamed), old);
            }
        }
        for (const std::string& name : FolderEntries(m_folder.Path()))
            EXPECT_NE(name.rfind(".kinovex-", 0), 0u) << "temporary file left: " << name;
    }
}

// What the rules make a non-save stays silent: a path with none of the
// three words, and a cancelled dialog.
TEST_F(FileCommands, NonSavesStaySilent) {
    Answer("SaveFile", m_folder / "absent/salto.TXT");
    m_view.OnCommand(cmd::kSaveResults);
    Cancel("SaveFile");
    m_view.OnCommand(cmd::kSaveCoordinates);
    EXPECT_TRUE(m_platform.messages.empty());
}
