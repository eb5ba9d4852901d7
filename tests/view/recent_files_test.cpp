// "Recientes" and the folders file dialogs start in: what enters the list,
// in which order, how an entry opens again, and what the profile keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cerrno>
#include <cstdio>

#include "files/coordinates_file.h"
#include "files/safe_file_writer.h"
#include "headless/recording_canvas.h"
#include "image/picture_paths.h"
#include "support/temp_folder.h"
#include "support/test_platform.h"
#include "view/commands.h"
#include "view/open_messages.h"
#include "view/recent_files.h"
#include "view/view.h"

namespace {

using Strings = std::vector<std::string>;

std::string Data(const std::string& name) {
    return std::string(KVX_TEST_DATA_DIR) + "/" + name;
}

Strings Paths(const CVorView& view) {
    Strings out;
    for (const RecentFile& e : view.m_recentFiles.Entries())
        out.push_back(e.path);
    return out;
}

TEST(RecentFiles, SuccessfulOpensEnterTheListNewestFirstOnceAndAtMostEight) {
    TestPlatform platform;
    TempFolder folder;
    {
        ScriptedPlatform quiet;
        quiet.strict = false;
        CVorView source(quiet);
        ASSERT_TRUE(WriteCoordinatesFile(source, folder / "run.###"));
    }
    CVorView view(platform);
    platform.QueuePath("OpenGraphic", true, Data("salto007.bmp"));
    view.OnCommand(cmd::kOpenGraphic);
    platform.QueuePath("OpenVideo", true, Data("salto.mp4"));
    view.OnCommand(cmd::kOpenVideo);
    platform.QueuePath("OpenFile", true, folder / "run.###");
    view.OnCommand(cmd::kLoadCoordinates);
    // Failed opens leave the list alone.
    platform.QueuePath("OpenGraphic", true, Data("falso.jpg"));
    platform.ExpectMessage(
        UnreadableJpegMessage(Data("falso.jpg"), "Not a JPEG file: starts with 0x42 0x4d"));
    view.OnCommand(cmd::kOpenGraphic);
    platform.QueuePath("OpenVideo", true, Data("falso.mp4"));
    platform.ExpectMessage("Unable to open " + Data("falso.mp4"));
    view.OnCommand(cmd::kOpenVideo);
    // A cancelled dialog reloads the remembered picture, which fails again.
    platform.QueuePath("OpenGraphic", false);
    platform.ExpectMessage(
        UnreadableJpegMessage(Data("falso.jpg"), "Not a JPEG file: starts with 0x42 0x4d"));
    view.OnCommand(cmd::kOpenGraphic);
    EXPECT_EQ(Paths(view), Strings({folder / "run.###", Data("salto.mp4"), Data("salto007.bmp")}));
    EXPECT_EQ(view.m_recentFiles.Entries()[0].kind, RecentKind::Coordinates);
    EXPECT_EQ(view.m_recentFiles.Entries()[1].kind, RecentKind::Video);
    EXPECT_EQ(view.m_recentFiles.Entries()[2].kind, RecentKind::Graphic);

    // The same file again moves to the top; a saved coordinates file enters
    // as the file that loads again.
    view.OpenPath(Data("salto007.bmp"));
    platform.QueuePath("SaveFile", true, folder / "otra.txt");
    view.OnCommand(cmd::kSaveCoordinates);
    EXPECT_EQ(Paths(view), Strings({folder / "otra.###", Data("salto007.bmp"), folder / "run.###",
                                    Data("salto.mp4")}));

    // Eight at most; the oldest goes.
    for (const char* name :
         {"SALTO007.JPG", "SALTO008.JPG", "salto008.bmp", "seq009.bmp", "seq010.bmp"})
        view.OpenPath(Data(name));
    EXPECT_EQ(Paths(view), Strings({Data("seq010.bmp"), Data("seq009.bmp"), Data("salto008.bmp"),
                                    Data("SALTO008.JPG"), Data("SALTO007.JPG"), folder / "otra.###",
                                    Data("salto007.bmp"), folder / "run.###"}));
    EXPECT_TRUE(view.IsCommandEnabled(cmd::kRecentLast));

    // The profile keeps it for the next run, and a damaged entry is left out.
    platform.WriteProfileString(kRecentSection, "Kind3", "Nada");
    CVorView next(platform);
    Strings expected = Paths(view);
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(Paths(next), expected);
}

TEST(RecentFiles, AnEntryOpensAsItWasOpenedAndLeavesWhenItFails) {
    TempFolder folder;
    TestPlatform platform;
    CVorView view(platform);
    view.OpenPath(Data("salto.mp4"));     // entry 2 at the end: a film
    view.OpenPath(Data("salto007.bmp"));  // entry 1: a picture
    WriteRawFile(folder / "gone.jpg", ReadFile(Data("SALTO007.JPG")));
    view.OpenPath(folder / "gone.jpg");  // entry 0: a picture that will go
    ASSERT_EQ(view.m_recentFiles.Entries().size(), 3u);
    EXPECT_TRUE(view.IsCommandEnabled(cmd::kRecentFirst + 2));
    EXPECT_FALSE(view.IsCommandEnabled(cmd::kRecentFirst + 3));

    view.OnCommand(cmd::kRecentFirst + 2);  // the film, by "Abrir Video"'s rules
    EXPECT_EQ(view.m_sourceKind, SourceKind::Film);
    EXPECT_EQ(view.m_imagePath, LowerCasePath(Data("salto.mp4")));
    EXPECT_EQ(Paths(view)[0], Data("salto.mp4"));
    view.OnCommand(cmd::kRecentFirst + 2);  // now the still picture: the film closes
    EXPECT_EQ(view.m_sourceKind, SourceKind::Bmp);
    EXPECT_FALSE(view.m_film.IsOpen());
    EXPECT_TRUE(view.m_pixels);

    std::remove((folder / "gone.jpg").c_str());
    platform.ExpectMessage("JPEG :\nCan't open " + folder / "gone.jpg" + "\n");
    view.OnCommand(cmd::kRecentFirst + 2);
    EXPECT_EQ(Paths(view), Strings({Data("salto007.bmp"), Data("salto.mp4")}));
    EXPECT_TRUE(platform.dialogs.empty());  // no dialog opens for an entry
}

TEST(RecentFiles, ACoordinatesEntryAsksAboutUnsavedWorkFirst) {
    TempFolder folder;
    TestPlatform platform;
    CVorView view(platform);
    view.m_figures[0][0] = Point{1, 2};
    platform.QueuePath("SaveFile", true, folder / "a.txt");
    view.OnCommand(cmd::kSaveCoordinates);  // entry 0: a.###, with (1, 2)
    view.m_figures[0][0] = Point{5, 6};

    platform.QueueAnswer("SaveChanges", DialogAnswer{DialogAnswer::Cancel, {}, {}});
    view.OnCommand(cmd::kRecentFirst);
    EXPECT_EQ(view.m_figures[0][0], (Point{5, 6}));

    platform.QueueAnswer("SaveChanges", DialogAnswer{DialogAnswer::No, {}, {}});
    view.OnCommand(cmd::kRecentFirst);
    EXPECT_EQ(view.m_figures[0][0], (Point{1, 2}));
    EXPECT_FALSE(view.IsModified());
    EXPECT_EQ(platform.dialogs, Strings({"SaveFile ok", "SaveChanges cancel", "SaveChanges no"}));
}

TEST(RecentFiles, EachKindOfDialogStartsInTheFolderLastChosenForIt) {
    TempFolder folder;
    WriteRawFile(folder / "a.###", "");
    TestPlatform platform;
    CVorView view(platform);
    // Nothing chosen yet: every dialog starts in the current folder.
    platform.QueuePath("OpenGraphic", true, Data("salto007.bmp"));
    view.OnCommand(cmd::kOpenGraphic);
    platform.QueuePath("OpenVideo", true, Data("salto.mp4"));
    view.OnCommand(cmd::kOpenVideo);
    platform.QueuePath("SaveFile", true, folder / "b.txt");
    view.OnCommand(cmd::kSaveCoordinates);
    platform.QueuePath("SaveFile", true, folder / "sub/x.log");
    platform.ExpectMessage(SaveFailureMessage(folder / "sub/x.log", ENOENT));
    view.OnCommand(cmd::kSaveResults);
    // Each kind now starts where it was last chosen, cancelled or not.
    platform.QueuePath("OpenGraphic", false);
    view.OnCommand(cmd::kOpenGraphic);
    platform.QueuePath("OpenVideo", false);
    view.OnCommand(cmd::kOpenVideo);
    platform.QueuePath("OpenFile", false);
    view.OnCommand(cmd::kLoadCoordinates);
    platform.QueuePath("SaveFile", false);
    view.OnCommand(cmd::kSaveResults);

    EXPECT_EQ(platform.graphicDialogFolders, Strings({"", KVX_TEST_DATA_DIR}));
    EXPECT_EQ(platform.videoDialogFolders, Strings({"", KVX_TEST_DATA_DIR}));
    Strings fileFolders;
    for (const FileDialogOptions& o : platform.fileDialogs)
        fileFolders.push_back(o.folder);
    EXPECT_EQ(fileFolders, Strings({"", "", folder.Path(), folder / "sub"}));

    // Kept in the profile for the next run.
    CVorView next(platform);
    platform.QueuePath("OpenGraphic", false);
    next.OnCommand(cmd::kOpenGraphic);
    EXPECT_EQ(platform.graphicDialogFolders.back(), KVX_TEST_DATA_DIR);
    // A bare name keeps the folder there was; the root is a folder.
    RememberDialogFolder(platform, DialogFolder::Video, "salto.mp4");
    EXPECT_EQ(LastDialogFolder(platform, DialogFolder::Video), KVX_TEST_DATA_DIR);
    RememberDialogFolder(platform, DialogFolder::Video, "/salto.mp4");
    EXPECT_EQ(LastDialogFolder(platform, DialogFolder::Video), "/");
}

}  // namespace
