// Type tests and numbered-sequence names of graphic paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "image/picture_paths.h"
#include "support/temp_folder.h"

namespace {

struct TypeCase {
    const char* path;
    bool film;
    bool jpeg;
    bool bmp;
};

TEST(PicturePathsTest, TypeByTheExtensionElseByTheTextsAnywhere) {
    const TypeCase cases[] = {
        {"c:\\fotos\\salto007.jpg", false, true, false},
        {"/data/SALTO007.JPG", false, true, false},
        {"/data/Salto.Bmp", false, false, true},
        {"/data/SALTO.AVI", true, false, false},
        // The extension alone decides: folders and the rest of the name are
        // not looked at.
        {"c:\\aviones\\salto.jpg", false, true, false},
        {"/home/david/salto.JPG", false, true, false},
        {"c:\\bmp\\foto.jpg", false, true, false},
        {"/fotos/jpg/salto.bmp", false, false, true},
        {"/avi/jpg/bmp/salto.Avi", true, false, false},
        {"/data/salto_bmp.jpg", false, true, false},
        {".bmp", false, false, true},
        // Any other ending: each text anywhere, folders included.
        {"/data/salto.png", false, false, false},
        {"/data/salto.jpeg", false, false, false},  // "jpe" + "g": no "jpg"
        {"/aviones/salto.jpeg", true, false, false},
        {"c:\\bmp\\notas.txt", false, false, true},
        {"/data/salto.jpg.txt", false, true, false},
        {"/data/saltojpg", false, true, false},
        {"/jpg/salto.avi2", true, true, false},
        {"JPG", false, true, false},
        {"avi", true, false, false},
        {"", false, false, false},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathNamesFilm(c.path), c.film);
        EXPECT_EQ(PathNamesJpeg(c.path), c.jpeg);
        EXPECT_EQ(PathNamesBmp(c.path), c.bmp);
    }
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
        // Both change the name's own number only, never the same digits
        // in a folder or earlier in the name.
        {"c:\\007\\salto007.jpg", "c:\\007\\salto008.jpg", "c:\\007\\salto006.jpg"},
        {"/x/007/salto007.jpg", "/x/007/salto008.jpg", "/x/007/salto006.jpg"},
        {"salto007_007.jpg", "salto007_008.jpg", "salto007_006.jpg"},
        {"/a007b/007007.BMP", "/a007b/007008.BMP", "/a007b/007006.BMP"},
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
        {"a.jpg", "a.jpg", "a.jpg"},
        {"", "", ""},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NextSequencePath(c.path), c.next);
        EXPECT_EQ(PreviousSequencePath(c.path), c.previous);
        // Within 001..998 a step one way and then the other comes back.
        int number = 0;
        if (SequenceNumber(c.path, number) && number >= 1 && number <= 998 &&
            FormatSequenceNumber(number) == std::string(c.path).substr(std::strlen(c.path) - 7, 3)) {
            EXPECT_EQ(PreviousSequencePath(NextSequencePath(c.path)), c.path);
            EXPECT_EQ(NextSequencePath(PreviousSequencePath(c.path)), c.path);
        }
    }
}

TEST(PicturePathsTest, NumberIsAtoiOfTheThreeCharacters) {
    // A start value no case expects, so the first check shows that n was written.
    int n = -7;
    EXPECT_TRUE(SequenceNumber("salto042.jpg", n));
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(SequenceNumber("salt 42.jpg", n));
    EXPECT_EQ(n, 42);
    // True only means the name is long enough; letters read as 0, just like "000".
    EXPECT_TRUE(SequenceNumber("saltoabc.jpg", n));
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(SequenceNumber("a.jpg", n));
    EXPECT_EQ(FormatSequenceNumber(8), "008");
    // The minus sign counts toward the width of three.
    EXPECT_EQ(FormatSequenceNumber(-1), "-01");
    EXPECT_EQ(FormatSequenceNumber(1000), "1000");
    // Written as a subtraction because 2147483648 does not fit an int; the result takes 11
    // characters.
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
