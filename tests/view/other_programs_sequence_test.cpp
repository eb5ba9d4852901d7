// Numbered sequences whose members other programs made, of other kinds and
// sizes from one member to the next: each step, forward and back, holds the
// member as djpeg (JPEG) or ImageMagick (BMP) decodes it, whether it came from
// the read-ahead or was read at the step.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/other_programs.h"
#include "support/temp_folder.h"
#include "support/view_fixture.h"
#include "view/commands.h"

namespace {

struct Member {
    int number;
    int width;  // of the picture the member is made from
    int height;
    const char* make;  // {in}: a PPM of width x height, {out}: the member
};

class OtherProgramsSequenceTest : public ViewTest {
protected:
    std::string Path(int n, const char* extension) const {
        char name[32];
        std::snprintf(name, sizeof name, "salto%03d.%s", n, extension);
        return folder / name;
    }
    // Makes every member and keeps the picture its decoder gives.
    void Make(const std::vector<Member>& members, const char* extension, const char* decode) {
        for (const Member& m : members) {
            const std::string source = folder / "source.ppm";
            WriteTestPpm(source, m.width, m.height);
            std::string errors;
            ASSERT_TRUE(
                RunCommand(FilledCommand(m.make, source, Path(m.number, extension)), &errors))
                << errors;
            const std::string pnm = folder / "decoded.pnm";
            ASSERT_TRUE(RunCommand(FilledCommand(decode, Path(m.number, extension), pnm), &errors))
                << errors;
            RgbPicture picture;
            ASSERT_TRUE(ParsePnm(ReadBytes(pnm), picture)) << m.make;
            decoded.push_back(picture);
        }
    }
    void ExpectHolds(const RgbPicture& want, const std::string& when) {
        ASSERT_TRUE(view->m_pixels) << when;
        ASSERT_EQ(view->m_imageWidth, want.width) << when;
        ASSERT_EQ(view->m_imageHeight, want.height) << when;
        const std::vector<std::uint8_t> dib = ViewLayout(want);
        EXPECT_EQ(std::memcmp(view->m_pixels.get(), dib.data(), dib.size()), 0) << when;
    }
    // Opens the first member, steps to the last and back to the first; every
    // other step waits for the read-ahead first.
    void StepThrough(const std::vector<Member>& members, const char* extension) {
        platform.client = Rect{0, 0, 90, 70};
        platform.QueuePath("OpenGraphic", true, Path(members.front().number, extension));
        view->OnCommand(cmd::kOpenGraphic);
        Paint();
        ExpectHolds(decoded.front(), "opened");
        int steps = 0;
        auto step = [&](int command, std::size_t shown) {
            if (steps++ % 2 == 0)
                view->m_stillAhead.WaitUntilIdle();
            view->OnCommand(command);
            Paint();
            ASSERT_EQ(view->m_imageOpenPath, Path(members[shown].number, extension));
            ExpectHolds(decoded[shown], "at " + view->m_imageOpenPath);
        };
        for (std::size_t i = 1; i < members.size(); ++i)
            step(cmd::kNextImage, i);
        for (std::size_t i = members.size() - 1; i-- > 0;)
            step(cmd::kPreviousImage, i);
    }
    TempFolder folder;
    std::vector<RgbPicture> decoded;
};

TEST_F(OtherProgramsSequenceTest, JpegMembersOfEveryKindAndSizeHoldDjpegsSamples) {
    const std::vector<Member> members = {
        {97, 40, 30, "cjpeg -grayscale {in} > {out}"},
        {98, 67, 45, "cjpeg -progressive {in} > {out}"},
        {99, 17, 9, "cjpeg -sample 2x2 -restart 1 {in} > {out}"},
        {100, 120, 80, "convert {in} -quality 80 jpg:{out}"},
        {101, 33, 20, "cjpeg -arithmetic -sample 1x2 {in} > {out}"},
        {102, 120, 80, "cjpeg -optimize -sample 2x1 {in} > {out}"},
    };
    Make(members, "jpg", "djpeg -pnm {in} > {out}");
    StepThrough(members, "jpg");
}

TEST_F(OtherProgramsSequenceTest, BmpMembersOfEveryDepthAndSizeHoldImageMagicksPixels) {
    const std::vector<Member> members = {
        {97, 67, 45, "convert {in} -colors 200 -type palette -compress none BMP3:{out}"},
        {98, 17, 9, "ffmpeg -loglevel error -y -i {in} -c:v bmp -pix_fmt monob {out}"},
        {99, 40, 30, "convert {in} -colors 16 -type palette BMP:{out}"},
        {100, 17, 9, "convert {in} BMP3:{out}"},
        {101, 120, 80, "ffmpeg -loglevel error -y -i {in} -c:v bmp -pix_fmt pal8 {out}"},
        {102, 120, 80, "convert {in} BMP:{out}"},
    };
    Make(members, "bmp", "convert {in} -depth 8 ppm:{out}");
    StepThrough(members, "bmp");
}

}  // namespace
