// The state dump: hashes, pictures and colours, and a whole dump that shows
// the commands the view does not handle change nothing.
#include <cstdint>

#include "replay/state_dump.h"
#include "support/view_fixture.h"

namespace {

TEST(StateDump, Fnv1a64KnownValues) {
    // With a length of 0 the null pointer must not be read, and the hash is the algorithm's
    // starting value.
    EXPECT_EQ(Fnv1a64(nullptr, 0), 0xcbf29ce484222325ULL);
    const unsigned char a[] = {'a'};
    EXPECT_EQ(Fnv1a64(a, 1), 0xaf63dc4c8601ec8cULL);
    const unsigned char foobar[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    EXPECT_EQ(Fnv1a64(foobar, 6), 0x85944171f73967e8ULL);
}

TEST(StateDump, PixelsAndColours) {
    TestPlatform p;
    CVorView view(p);
    // One pixel by two at three bytes each makes the 6 bytes the dump must report, so rows are
    // counted without padding. The bytes spell "foobar", which gives the hash checked in the test
    // above.
    view.m_imageWidth = 1;
    view.m_imageHeight = 2;
    view.m_pixels = PixelBlock(new std::uint8_t[6]{'f', 'o', 'o', 'b', 'a', 'r'});
    std::vector<std::string> lines;
    ASSERT_TRUE(DumpField(view, "m_pixels", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"m_pixels = 6 bytes fnv1a64 85944171f73967e8"}));
    lines.clear();
    // Three different components show the order in which they are printed, and 0x01 must keep its
    // leading zero.
    view.m_backgroundColor = MakeRgb(0xAB, 0x01, 0xEF);
    ASSERT_TRUE(DumpField(view, "m_backgroundColor", lines));
    EXPECT_EQ(lines[0], "m_backgroundColor = 0xAB01EF");
    EXPECT_FALSE(DumpField(view, "m_figures[30]", lines));
}

using StateDumpTest = ViewTest;

TEST_F(StateDumpTest, FrameworkCommandsAndUnknownIdsChangeNothing) {
    // The paint comes before the snapshot because it shows panes itself; whatever differs
    // afterwards comes from the commands.
    Paint();
    const std::vector<std::string> before = DumpState(*view);
    // All ids go to the same view, and the one comparison after the loop covers their combined
    // effect.
    for (int id : {cmd::kEditPaste, cmd::kEditCopy, cmd::kEditCut, cmd::kEditUndo, cmd::kFileNew,
                   cmd::kFileOpen, cmd::kFileSave, cmd::kNextPane, cmd::kPrevPane,
                   cmd::kFilePrintSetup, cmd::kViewToolbar, cmd::kViewStatusBar, 0, -1, 99999}) {
        view->OnCommand(id);
    }
    EXPECT_EQ(DumpState(*view), before);
    EXPECT_FALSE(platform.repaint.Pending());
    EXPECT_TRUE(platform.shown.size() == 2u);  // the first paint's two panes only
}

}  // namespace
