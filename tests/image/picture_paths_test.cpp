// Type tests and numbered-sequence names of graphic paths.
#include <gtest/gtest.h>

#include <string>

#include "image/picture_paths.h"
#include "support/temp_folder.h"

namespace {

TEST(PicturePathsTest, TypeBySubstringAnywhereWithoutRegardToCase) {
    EXPECT_TRUE(PathNamesJpeg("c:\\fotos\\salto007.jpg"));
    EXPECT_TRUE(PathNamesJpeg("/data/SALTO007.JPG"));
    EXPECT_FALSE(PathNamesBmp("/data/SALTO007.JPG"));
    EXPECT_TRUE(PathNamesBmp("/data/Salto.Bmp"));
    EXPECT_TRUE(PathNamesFilm("/data/SALTO.AVI"));
    // Folders count too.
    EXPECT_TRUE(PathNamesFilm("c:\\aviones\\salto.jpg"));
    EXPECT_TRUE(PathNamesJpeg("c:\\bmp\\foto.jpg"));
    EXPECT_TRUE(PathNamesBmp("c:\\bmp\\foto.jpg"));
    EXPECT_FALSE(PathNamesFilm("/data/salto.png"));
    EXPECT_FALSE(PathNamesJpeg("/data/salto.jpeg"));  // "jpe" + "g": no "jpg"
    EXPECT_EQ(LowerCasePath("C:\\Fotos\\SALTO007.JPG"), "c:\\fotos\\salto007.jpg");
}

struct StepCase {
    const char* path;
    const char* next;
    const char* previous;
};

TEST(PicturePathsTest, SequenceSteps) {
    const StepCase cases[] = {
        {"c:\\fotos\\salto007.jpg", "c:\\fotos\\salto008.jpg", "c:\\fotos\\salto006.jpg"},
        {"c:\\fotos\\salto008.jpg", "c:\\fotos\\salto009.jpg", "c:\\fotos\\salto007.jpg"},
        // Back replaces every occurrence, forward only the last one.
        {"c:\\007\\salto007.jpg", "c:\\007\\salto008.jpg", "c:\\006\\salto006.jpg"},
        {"c:\\006\\salto006.jpg", "c:\\006\\salto007.jpg", "c:\\005\\salto005.jpg"},
        {"salto009.jpg", "salto010.jpg", "salto008.jpg"},
        {"salto099.jpg", "salto100.jpg", "salto098.jpg"},
        {"salto100.bmp", "salto101.bmp", "salto099.bmp"},
        {"data/SALTO007.JPG", "data/SALTO008.JPG", "data/SALTO006.JPG"},
        // Outside 000..999: the formatted text is longer, never cut or overrun.
        {"salto000.jpg", "salto001.jpg", "salto-01.jpg"},
        {"salto999.jpg", "salto1000.jpg", "salto998.jpg"},
        // atoi of the three characters: leading digits, 0 when none.
        {"salto.jpg", "sa001.jpg", "sa-01.jpg"},
        {"ab12x.jpg", "ab013.jpg", "ab011.jpg"},
        {"x-05.bmp", "x-04.bmp", "x-06.bmp"},
        // Exactly 7 characters, and shorter names left as they are.
        {"007.jpg", "008.jpg", "006.jpg"},
        {"07.jpg", "07.jpg", "07.jpg"},
        {"", "", ""},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NextSequencePath(c.path), c.next);
        EXPECT_EQ(PreviousSequencePath(c.path), c.previous);
    }
}

TEST(PicturePathsTest, NumberIsAtoiOfTheThreeCharacters) {
    int n = -7;
    EXPECT_TRUE(SequenceNumber("salto042.jpg", n));
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(SequenceNumber("salt 42.jpg", n));
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(SequenceNumber("saltoabc.jpg", n));
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(SequenceNumber("a.jpg", n));
    EXPECT_EQ(FormatSequenceNumber(8), "008");
    EXPECT_EQ(FormatSequenceNumber(-1), "-01");
    EXPECT_EQ(FormatSequenceNumber(1000), "1000");
    EXPECT_EQ(FormatSequenceNumber(-2147483647 - 1), "-2147483648");
}

}  // namespace

// The tests' temporary folders stand in the paths they open: a random part
// that named a type or held a number would turn a BMP sequence into a film,
// or send a step back to a folder that does not exist. Every name the path
// rules would read so is refused, and the folders made hold none.
TEST(PicturePathsTest, TemporaryFolderNamesReadAsNothing) {
    struct Case {
        const char* name;
        bool neutral;
    };
    const Case cases[] = {
        {"/kvx-files-test-Qw3eRt", true},  {"/kvx-files-test-xAvI9z", false},
        {"/kvx-files-test-jPg0aa", false}, {"/kvx-files-test-zzBMPz", false},
        {"/kvx-files-test-aTxT00", false}, {"/kvx-files-test-PlT0zz", false},
        {"/kvx-files-test-LOG1zz", false}, {"/kvx-files-test-a001bc", false},
        {"/kvx-files-test-a01b01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(c.name) + "/salto001.bmp";
        EXPECT_EQ(NeutralTempName(c.name), c.neutral);
        if (c.neutral) {
            EXPECT_FALSE(PathNamesFilm(path) || PathNamesJpeg(path));
            EXPECT_EQ(PreviousSequencePath(path), std::string(c.name) + "/salto000.bmp");
        }
    }
    const TempFolder folder;
    EXPECT_TRUE(NeutralTempName(folder.Path().substr(folder.Path().rfind('/'))));
}
