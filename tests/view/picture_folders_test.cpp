// Pictures in folders whose names hold "avi", "jpg", "bmp" or a sequence's
// digits: each opens by its own name's extension and steps by its own
// name's number, and is shown as its file holds it.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/bmp_reader.h"
#include "image/jpeg_reader.h"
#include "support/bmp_writer.h"
#include "support/canvases.h"
#include "support/jpeg_writer.h"
#include "support/message_recorder.h"
#include "support/temp_folder.h"
#include "support/view_fixture.h"
#include "view/commands.h"

namespace {

constexpr int kW = 16;
constexpr int kH = 8;

// A picture of one colour per file, so a wrong file cannot pass for it.
std::vector<std::uint8_t> Flat(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> s;
    for (int i = 0; i < kW * kH; ++i)
        s.insert(s.end(), {r, g, b});
    return s;
}

bool IsJpegName(const std::string& path) {
    const std::string end = path.substr(path.size() - 4);
    return end == ".jpg" || end == ".JPG";
}

void WritePicture(const std::string& path, std::uint8_t shade) {
    const std::vector<std::uint8_t> samples = Flat(shade, 40, 255 - shade);
    ASSERT_TRUE(IsJpegName(path) ? WriteJpeg(path, kW, kH, samples)
                                 : WriteBmp(path, kW, kH, samples))
        << path;
}

class PictureFoldersTest : public ViewTest {
protected:
    void MakeFolder(const std::string& name) const {
        ASSERT_EQ(mkdir((folder / name).c_str(), 0755), 0) << name;
    }
    // The picture held is the one the file at `path` holds, and the paint
    // draws it.
    void ExpectShows(const std::string& path) {
        ASSERT_EQ(view->m_imageOpenPath, path);
        RecordingSink sink;
        BmpReader bmp;
        int w = 0, h = 0;
        const PixelBlock want = IsJpegName(path) ? ReadJpegAsDib(path, w, h, sink)
                                                 : bmp.ReadBmpAsDib(path, w, h, sink);
        ASSERT_TRUE(want) << path;
        ASSERT_TRUE(view->m_pixels) << path;
        ASSERT_EQ(view->m_imageWidth, w);
        ASSERT_EQ(view->m_imageHeight, h);
        ASSERT_EQ(std::memcmp(view->m_pixels.get(), want.get(), static_cast<std::size_t>(w) * h * 3),
                  0)
            << path;
        view->FullRedraw();
        PictureCanvas canvas;
        platform.repaint.PaintPending([&](const RepaintArea&) { view->OnDraw(canvas); });
        ASSERT_EQ(canvas.pictures.size(), 1u) << path;
        const DrawnPicture& drawn = canvas.pictures[0];
        ASSERT_EQ(drawn.width, w);
        ASSERT_EQ(drawn.height, h);
        for (int row = 0; row < h; ++row) {
            ASSERT_EQ(std::memcmp(drawn.bits.data() + static_cast<std::size_t>(row) * drawn.stride,
                                  want.get() + static_cast<std::size_t>(row) * w * 3,
                                  static_cast<std::size_t>(w) * 3),
                      0)
                << path << " row " << row;
        }
    }
    void Open(const std::string& path) {
        platform.QueuePath("OpenGraphic", true, path);
        view->OnCommand(cmd::kOpenGraphic);
        Paint();
    }
    TempFolder folder;
};

// Folders named like another type, or like the user david: the picture opens
// by its own extension, in either case, without a word.
TEST_F(PictureFoldersTest, APictureOpensByItsExtensionWhateverItsFoldersAreCalled) {
    struct Case {
        const char* folder;
        const char* name;
        SourceKind kind;
    };
    const Case cases[] = {
        {"aviones", "salto.jpg", SourceKind::Jpeg},
        {"david", "salto.JPG", SourceKind::Jpeg},
        {"bmp", "foto.jpg", SourceKind::Jpeg},
        {"jpg_avi", "foto.bmp", SourceKind::Bmp},
        {"Bmp", "foto_avi.JPG", SourceKind::Jpeg},
    };
    std::uint8_t shade = 20;
    for (const Case& c : cases) {
        const std::string path = folder / (std::string(c.folder) + "/" + c.name);
        SCOPED_TRACE(path);
        MakeFolder(c.folder);
        WritePicture(path, shade += 30);
        Open(path);
        EXPECT_EQ(view->m_sourceKind, c.kind);
        ExpectShows(path);
    }
}

// The folder holds the name's digits, and a folder named by the digits one
// lower holds a member of that name too: a step back goes to the member in
// the same folder, and a step forward comes back.
TEST_F(PictureFoldersTest, AStepBackChangesOnlyTheNamesOwnNumber) {
    for (const char* extension : {"jpg", "bmp"}) {
        SCOPED_TRACE(extension);
        const std::string root = std::string("x_") + extension;
        MakeFolder(root);
        MakeFolder(root + "/007");
        MakeFolder(root + "/006");
        const std::string shown = folder / (root + "/007/salto007." + extension);
        const std::string back = folder / (root + "/007/salto006." + extension);
        WritePicture(shown, 70);
        WritePicture(back, 60);
        WritePicture(folder / (root + "/006/salto006." + extension), 160);
        Open(shown);
        ExpectShows(shown);
        view->m_stillAhead.WaitUntilIdle();
        view->OnCommand(cmd::kPreviousImage);
        Paint();
        ExpectShows(back);
        view->m_stillAhead.WaitUntilIdle();
        view->OnCommand(cmd::kNextImage);
        Paint();
        ExpectShows(shown);
    }
}

}  // namespace
