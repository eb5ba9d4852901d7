// The film's timeline: a 40-s phone film of 60 pictures a second opened with
// "Abrir Video" reaches its last frame by stepping, by the timeline, by End
// and by "Ir a fotograma", each showing FFmpeg's own decode of that frame;
// films opened with "Abrir Grafico" keep frames 0 to 500.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/view_fixture.h"

namespace {

std::string ViewFilm(const std::string& name) {
    return std::string(KVX_VIEW_FILM_DIR) + "/" + name;
}

constexpr int kLongLast = 2399;
constexpr int kLongWidth = 96;
constexpr int kLongHeight = 54;

// The shown film picture is FFmpeg's decode of picture n (top-down BGR).
::testing::AssertionResult ShowsDecodedPicture(CVorView& view, int n) {
    const std::vector<std::uint8_t> want =
        ReadBytes(ViewFilm("long60_" + std::to_string(n) + ".bgr"));
    const DrawnFilmPicture* p = view.m_film.LastDrawn();
    if (p == nullptr || p->frame != n)
        return ::testing::AssertionFailure() << "frame " << n << " not drawn";
    if (p->width != kLongWidth || p->height != kLongHeight ||
        want.size() != static_cast<std::size_t>(kLongWidth) * kLongHeight * 3)
        return ::testing::AssertionFailure() << "size " << p->width << " x " << p->height;
    for (int y = 0; y < kLongHeight; ++y) {
        const std::uint8_t* row =
            p->bits + static_cast<std::ptrdiff_t>(kLongHeight - 1 - y) * p->stride;
        if (std::memcmp(row, want.data() + static_cast<std::size_t>(y) * kLongWidth * 3,
                        kLongWidth * 3) != 0)
            return ::testing::AssertionFailure() << "row " << y << " of frame " << n << " differs";
    }
    return ::testing::AssertionSuccess();
}

class TimelineTest : public ViewTest {
protected:
    void OpenLongFilm() {
        platform.QueuePath("OpenVideo", true, ViewFilm("long60.mp4"));
        view->OnCommand(cmd::kOpenVideo);
        Paint();
        ASSERT_EQ(view->m_sourceKind, SourceKind::Film);
    }
    void Command(int id) {
        view->OnCommand(id);
        Paint();
    }
};

TEST_F(TimelineTest, ALongPhoneFilmReachesItsLastFrameEveryWay) {
    struct Way {
        const char* name;
        std::function<void()> go;
    };
    const Way ways[] = {
        {"stepping",
         [this] {
             for (int i = 0; i < kLongLast; ++i)
                 Command(cmd::kNextImage);
         }},
        {"the timeline",
         [this] {
             view->GoToFrame(kLongLast);
             Paint();
         }},
        {"End", [this] { Command(AcceleratorCommand("End")); }},
        {"Ir a fotograma",
         [this] {
             platform.QueueAnswer<CGoToFrameDlg>([](CGoToFrameDlg& d) {
                 EXPECT_EQ(d.m_frameText, "0");  // opened with the frame shown
                 d.m_frameText = "2399";
             });
             Command(AcceleratorCommand("Ctrl+J"));
         }},
    };
    for (const Way& way : ways) {
        OpenLongFilm();
        EXPECT_EQ(view->LastFrame(), kLongLast) << way.name;
        EXPECT_TRUE(ShowsDecodedPicture(*view, 0)) << way.name;
        EXPECT_EQ(platform.panes[5], "...ilms/long60.mp4 :   0  0.000 s") << way.name;
        way.go();
        EXPECT_EQ(view->m_videoFrame, kLongLast) << way.name;
        EXPECT_TRUE(ShowsDecodedPicture(*view, kLongLast)) << way.name;
        EXPECT_EQ(platform.panes[5], "...ilms/long60.mp4 : 2399  39.983 s (\xC3\xBAltimo)")
            << way.name;
        // At the last frame stepping on stays there, still showing it.
        Command(cmd::kNextImage);
        EXPECT_EQ(view->m_videoFrame, kLongLast) << way.name;
        EXPECT_TRUE(ShowsDecodedPicture(*view, kLongLast)) << way.name;
    }
    // And back: the middle by the timeline, the first by Home.
    view->GoToFrame(1200);
    Paint();
    EXPECT_TRUE(ShowsDecodedPicture(*view, 1200));
    EXPECT_EQ(platform.panes[5], "...ilms/long60.mp4 : 1200  20.000 s");
    Command(AcceleratorCommand("Home"));
    EXPECT_TRUE(ShowsDecodedPicture(*view, 0));
}

TEST_F(TimelineTest, GoingToAFrameIsHeldToTheFilm) {
    OpenLongFilm();
    struct Case {
        const char* text;  // typed in "Ir a fotograma"; nullptr: the dialog cancelled
        int frame;
    };
    const Case cases[] = {
        {"120", 120},   {"99999", kLongLast}, {"-5", 0}, {"  300 fotogramas", 300},
        {nullptr, 300}, {"abc", 0},  // taken as atoi takes it
    };
    for (const Case& c : cases) {
        if (c.text != nullptr) {
            platform.QueueAnswer<CGoToFrameDlg>(
                [text = std::string(c.text)](CGoToFrameDlg& d) { d.m_frameText = text; });
        } else {
            platform.QueueAnswer<CGoToFrameDlg>(DialogAnswer::Cancel);
        }
        Command(cmd::kGoToFrame);
        EXPECT_EQ(view->m_videoFrame, c.frame) << (c.text ? c.text : "cancel");
    }
    // Without a film, the commands do nothing and ask nothing.
    view->OnCommand(cmd::kCloseGraphic);
    const std::size_t dialogs = platform.dialogs.size();
    for (int id : {cmd::kGoToFrame, cmd::kFirstFrame, cmd::kLastFrame})
        view->OnCommand(id);
    view->GoToFrame(10);
    EXPECT_EQ(platform.dialogs.size(), dialogs);
    EXPECT_EQ(view->m_videoFrame, 0);
}

TEST_F(TimelineTest, FilmsOfAbrirGraficoKeepFramesZeroTo500) {
    // An AVI of 2 pictures through "Abrir Grafico": stepping goes on past its
    // end to frame 500 (nothing drawn there) and no further; the timeline and
    // End reach its last picture, the timeline at most frame 500.
    platform.QueuePath("OpenGraphic", true, std::string(KVX_TEST_DATA_DIR) + "/pelicula.avi");
    view->OnCommand(cmd::kOpenGraphic);
    Paint();
    ASSERT_EQ(view->m_sourceKind, SourceKind::Film);
    const int count = view->m_film.FrameCount();
    ASSERT_GT(count, 1);
    EXPECT_EQ(view->LastFrame(), count - 1);
    Command(cmd::kLastFrame);
    EXPECT_EQ(view->m_videoFrame, count - 1);
    char pane[64];
    std::snprintf(pane, sizeof pane, "...ta/pelicula.avi : %3d", count - 1);
    EXPECT_EQ(platform.panes[5], pane);  // no time, no mark: the film's own text
    view->GoToFrame(600);
    EXPECT_EQ(view->m_videoFrame, 500);
    Command(cmd::kNextImage);
    EXPECT_EQ(view->m_videoFrame, 500);
    EXPECT_EQ(platform.panes[5], "...ta/pelicula.avi : 500");
}

// A frame kept by the recovery file is held to the frames the film reaches
// when it is opened again (the film may have changed since), by either open;
// steps from there stay within them.
TEST_F(TimelineTest, AFrameKeptForAReopenedFilmIsHeldToTheFilm) {
    const std::string film = std::string(KVX_TEST_DATA_DIR) + "/pelicula.avi";
    for (const bool byVideo : {false, true}) {
        SCOPED_TRACE(byVideo ? "Abrir Video" : "Abrir Grafico");
        view->ReopenSource(SourceKind::Film, film, 2147483647, byVideo, true);
        Paint();
        ASSERT_EQ(view->m_sourceKind, SourceKind::Film);
        const int last = byVideo ? view->m_film.FrameCount() - 1 : 500;
        EXPECT_EQ(view->m_videoFrame, last);
        Command(cmd::kNextImage);
        EXPECT_EQ(view->m_videoFrame, last);
        view->ReopenSource(SourceKind::Film, film, -2147483648, byVideo, true);
        Paint();
        EXPECT_EQ(view->m_videoFrame, 0);
        Command(cmd::kPreviousImage);
        EXPECT_EQ(view->m_videoFrame, 0);
        view->ReopenSource(SourceKind::Film, film, 1, byVideo, true);
        EXPECT_EQ(view->m_videoFrame, 1);
    }
}

}  // namespace
