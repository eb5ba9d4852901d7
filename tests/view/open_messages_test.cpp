// Every open that fails says so, once: "Abrir Grafico", "Abrir Video" and
// "Recuperar" on files that are no picture, no film, truncated or missing.
// The readers' and the film module's own texts stay as they are; where they
// say nothing the program's sentence does. A failed "Abrir Video" leaves
// what was shown as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "headless/recording_canvas.h"
#include "image/picture_paths.h"
#include "support/temp_folder.h"
#include "support/test_platform.h"
#include "view/commands.h"
#include "view/open_messages.h"
#include "view/view.h"

namespace {

using Strings = std::vector<std::string>;

// KVX_TEST_DATA_DIR is a macro set by the build. The result is a path into the shared test data,
// so the tests read from it and put what they make in m_folder.
std::string Data(const std::string& name) {
    return std::string(KVX_TEST_DATA_DIR) + "/" + name;
}

class OpenMessages : public ::testing::Test {
protected:
    // The text files begin with "no", the bytes 0x6e 0x6f that the JPEG message quotes.
    // cortada.jpg is copied in so that each case can be named as folder plus file name. The two
    // carpeta entries are folders with a file's extension: they exist, yet cannot be read as
    // files. A failed ASSERT here keeps the test body from running on half a set of fixtures.
    void SetUp() override {
        WriteRawFile(m_folder / "texto.jpg", "no es una imagen\n");
        WriteRawFile(m_folder / "vacio.jpg", "");
        WriteRawFile(m_folder / "texto.bmp", "no es una imagen\n");
        WriteRawFile(m_folder / "texto.avi", "no es un video\n");
        WriteRawFile(m_folder / "texto.mp4", "no es un video\n");
        // Just the first six bytes of the eight-byte PNG signature. The file is there to be
        // refused as no graphic, not to be decoded.
        WriteRawFile(m_folder / "foto.png", "\x89PNG\r\n");
        WriteRawFile(m_folder / "cortada.jpg", ReadFile(Data("cortada.jpg")));
        ASSERT_EQ(mkdir((m_folder / "carpeta.mkv").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_folder / "carpeta.###").c_str(), 0700), 0);
    }

    // GoogleTest builds a new fixture object for each test, so no test sees files another one left
    // in this folder.
    TempFolder m_folder;
};

TEST_F(OpenMessages, AbrirGraficoSaysWhyEveryFileFails) {
    // Pictures and sound: an AVI film of two streams, held but never drawn.
    const std::string sound = m_folder / "sonido.avi";
    // Three pictures at 25 per second last 0.12 s, and -t cuts the endless sine tone to the same
    // length. The film then has one video and one sound stream, the 2 that FilmNotDrawnMessage is
    // given below. The single quotes keep a path with spaces together in the shell.
    const std::string make =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
        "testsrc=size=32x24:rate=25 -f lavfi -i sine=frequency=440:sample_rate=8000 "
        "-frames:v 3 -t 0.12 -c:v mjpeg -c:a pcm_s16le '" +
        sound + "'";
    // ffmpeg has to be on the path: without it the test stops here as failed, it is not skipped.
    ASSERT_EQ(std::system(make.c_str()), 0);

    struct Case {
        std::string name;
        Strings messages;
        // The kind expected after the open, which is set even when the open fails: falta.jpg does
        // not exist and still leaves Jpeg. A kind other than None therefore does not mean that a
        // picture is held.
        SourceKind kind;
        bool picture;  // a picture is held afterwards
    };
    // The messages quote the path as it was queued, so the expected texts are built from the same
    // prefix.
    const std::string f = m_folder.Path() + "/";
    const Case cases[] = {
        {"texto.jpg",
         {UnreadableJpegMessage(f + "texto.jpg", "Not a JPEG file: starts with 0x6e 0x6f")},
         SourceKind::Jpeg,
         false},
        {"vacio.jpg",
         {UnreadableJpegMessage(f + "vacio.jpg", "Empty input file")},
         SourceKind::Jpeg,
         false},
        // Truncated: the library's warning, and the picture as far as it goes.
        {"cortada.jpg", {"Premature end of JPEG file"}, SourceKind::Jpeg, true},
        {"falta.jpg", {"JPEG :\nCan't open " + f + "falta.jpg\n"}, SourceKind::Jpeg, false},
        {"texto.bmp", {"Not a valid BMP File"}, SourceKind::Bmp, false},
        {"falta.bmp",
         {"Can't open file for reading :\n" + f + "falta.bmp"},
         SourceKind::Bmp,
         false},
        {"texto.avi", {"Unable to open " + f + "texto.avi"}, SourceKind::Film, false},
        {"falta.avi", {"Unable to open " + f + "falta.avi"}, SourceKind::Film, false},
        {"foto.png", {NotAGraphicMessage(f + "foto.png")}, SourceKind::None, false},
        {"sonido.avi", {FilmNotDrawnMessage(sound, 2)}, SourceKind::Film, false},
    };
    // A new platform and view for each case, so that no kind, picture or message is carried over
    // from the one before. The platform is declared first and so outlives the view that reports to
    // it.
    for (const Case& c : cases) {
        TestPlatform platform;
        CVorView view(platform);
        platform.QueuePath("OpenGraphic", true, f + c.name);
        for (const std::string& m : c.messages)
            platform.ExpectMessage(m);
        view.OnCommand(cmd::kOpenGraphic);
        // Comparing the whole list also catches a message given twice or an extra one, which a
        // search for the expected text would let through.
        EXPECT_EQ(platform.messages, c.messages) << c.name;
        EXPECT_EQ(view.m_sourceKind, c.kind) << c.name;
        EXPECT_EQ(view.m_pixels != nullptr, c.picture) << c.name;
    }
    // The film message names the stream count the film has.
    EXPECT_NE(FilmNotDrawnMessage("a.avi", 3).find("tiene 3 pistas"), std::string::npos);
}

TEST_F(OpenMessages, FailedAbrirVideoLeavesTheViewAsItWas) {
    const std::string f = m_folder.Path() + "/";
    // Three ways to fail: a file that is no film, a missing file and a folder. All get the same
    // sentence.
    for (const char* name : {"texto.mp4", "falta.mov", "carpeta.mkv"}) {
        TestPlatform platform;
        CVorView view(platform);
        // A film shown at its second picture.
        platform.QueuePath("OpenVideo", true, Data("salto.mp4"));
        view.OnCommand(cmd::kOpenVideo);
        // Pictures count from 0, so one step forward from the opening picture gives the
        // m_videoFrame of 1 checked below. A view wrongly reset to the start of the film would
        // show 0.
        view.OnCommand(cmd::kNextImage);
        platform.repaint.Take();
        RecordingCanvas before;
        view.OnDraw(before);
        // A copy, taken after the draw that fills the panes: platform.panes itself goes on
        // changing with later paints.
        const Strings panes(platform.panes.begin(), platform.panes.end());

        platform.QueuePath("OpenVideo", true, f + name);
        platform.ExpectMessage("Unable to open " + f + name);
        view.OnCommand(cmd::kOpenVideo);
        EXPECT_EQ(platform.messages, Strings({"Unable to open " + f + name})) << name;
        EXPECT_EQ(view.m_sourceKind, SourceKind::Film) << name;
        EXPECT_EQ(view.m_videoFrame, 1) << name;
        // The view holds its path in lower case, hence LowerCasePath here, while the message above
        // is expected with the path as queued.
        EXPECT_EQ(view.m_imagePath, LowerCasePath(Data("salto.mp4"))) << name;
        // The next paint draws the same picture with the same pane texts.
        view.FullRedraw();
        platform.repaint.Take();
        RecordingCanvas after;
        view.OnDraw(after);
        const auto drawn = after.OpsOf(CanvasOp::DrawPicture);
        const auto drawnBefore = before.OpsOf(CanvasOp::DrawPicture);
        ASSERT_EQ(drawn.size(), 1u) << name;
        ASSERT_EQ(drawnBefore.size(), 1u) << name;
        // Position and width show where the picture went, not which one it was. The frame number
        // of LastDrawn below settles that.
        EXPECT_EQ(drawn[0].points, drawnBefore[0].points) << name;
        EXPECT_EQ(drawn[0].width, drawnBefore[0].width) << name;
        ASSERT_NE(view.m_film.LastDrawn(), nullptr) << name;
        EXPECT_EQ(view.m_film.LastDrawn()->frame, 1) << name;
        EXPECT_EQ(Strings(platform.panes.begin(), platform.panes.end()), panes) << name;
    }

    // A still picture stays too.
    TestPlatform platform;
    CVorView view(platform);
    platform.QueuePath("OpenGraphic", true, Data("salto007.bmp"));
    view.OnCommand(cmd::kOpenGraphic);
    // Kept for its address alone and not read through. The same address after the failed open
    // shows that the view still holds its block.
    const std::uint8_t* pixels = view.m_pixels.get();
    platform.QueuePath("OpenVideo", true, f + "texto.mp4");
    platform.ExpectMessage("Unable to open " + f + "texto.mp4");
    view.OnCommand(cmd::kOpenVideo);
    EXPECT_EQ(view.m_sourceKind, SourceKind::Bmp);
    EXPECT_EQ(view.m_pixels.get(), pixels);
    EXPECT_EQ(view.m_imagePath, LowerCasePath(Data("salto007.bmp")));
}

TEST_F(OpenMessages, RecuperarSaysWhyAFileCannotBeOpened) {
    const std::string f = m_folder.Path() + "/";
    struct Case {
        std::string name;
        std::string reason;
    };
    // A missing folder on the way gives the same reason as a missing file. The existing folder
    // gets the other one.
    const Case cases[] = {
        {"falta.###", "El fichero no existe."},
        {"no/hay/carpeta.###", "El fichero no existe."},
        {"carpeta.###", "No es un fichero normal."},
    };
    for (const Case& c : cases) {
        TestPlatform platform;
        CVorView view(platform);
        // A value unlike the default, so that a load which cleared the view before it found the
        // file unreadable would show up in the last check.
        view.m_origin = Point{4, 5};
        platform.QueuePath("OpenFile", true, f + c.name);
        // No declines to save but does not call off the load, which still goes on to report the
        // file.
        platform.QueueAnswer("SaveChanges", DialogAnswer{DialogAnswer::No, {}, {}});
        platform.ExpectMessage("No se ha podido abrir el fichero de coordenadas :\n" + f + c.name +
                               "\n" + c.reason);
        view.OnCommand(cmd::kLoadCoordinates);
        EXPECT_EQ(platform.messages,
                  Strings({"No se ha podido abrir el fichero de coordenadas :\n" + f + c.name +
                           "\n" + c.reason}))
            << c.name;
        EXPECT_EQ(view.m_origin, (Point{4, 5})) << c.name;
    }
}

}  // namespace
