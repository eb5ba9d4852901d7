// Files are written and read with a decimal point whatever the process
// locale: run the writers and the loader under a decimal-comma locale. When
// the machine has none, one is compiled with localedef into the test's own
// folder (LOCPATH); without either the tests are skipped.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "files/coordinates_file.h"
#include "files/results_export.h"
#include "support/fresh_state.h"
#include "support/temp_folder.h"

namespace {

// Leaves a locale in force only when it writes decimals with a comma. A name the system lacks
// makes setlocale return null and changes nothing. A name that loads but uses a point is undone by
// going back to "C", so a rejected candidate can't leak into the next attempt or the test.
bool TrySetCommaLocale(const char* name) {
    if (std::setlocale(LC_ALL, name) == nullptr)
        return false;
    if (std::string(std::localeconv()->decimal_point) == ",")
        return true;
    std::setlocale(LC_ALL, "C");
    return false;
}

// SetUp tries installed locales first and compiles one only if none fits. The compiled files live
// in m_locales, a member, so they outlast the test body and TearDown.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        const char* names[] = {"es_ES.UTF-8", "es_ES.utf8", "es_ES", "de_DE.UTF-8", "fr_FR.UTF-8"};
        for (const char* name : names) {
            if (TrySetCommaLocale(name))
                return;
        }
        if (std::system("command -v localedef >/dev/null 2>&1") == 0) {
            const std::string command = "localedef -i es_ES -f UTF-8 '" + m_locales.Path() +
                                        "/es_ES.UTF-8' >/dev/null 2>&1";
            // Only -1, meaning no shell could be started, counts as failure here. localedef can
            // exit non-zero for mere warnings and still write the locale, so the retry below is
            // what decides.
            if (std::system(command.c_str()) != -1) {
                // glibc looks in LOCPATH when setlocale runs, so it has to be set before the
                // retry.
                setenv("LOCPATH", m_locales.Path().c_str(), 1);
                m_setLocpath = true;
                if (TrySetCommaLocale("es_ES.UTF-8"))
                    return;
            }
        }
        // Skipping in SetUp stops the test body from running, but TearDown still runs and clears
        // LOCPATH if it was set.
        GTEST_SKIP() << "no decimal-comma locale available";
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        if (m_setLocpath)
            unsetenv("LOCPATH");
    }

    TempFolder m_locales;
    TempFolder m_folder;
    bool m_setLocpath = false;
};

TEST_F(CommaLocale, WritersUseTheDecimalPoint) {
    char probe[32];
    std::snprintf(probe, sizeof probe, "%f", 2.5);
    ASSERT_STREQ(probe, "2,500000");  // the locale really is in force

    auto s = FreshState();
    s->m_refLengthX = 2.5;
    s->m_refPointsX = {Point{0, 0}, Point{100, 0}};
    s->m_refLengthY = 1.25;
    s->m_refPointsY = {Point{0, 0}, Point{0, -100}};
    s->m_origin = Point{0, 700};
    s->m_figures[0][0] = Point{10, 600};
    s->m_figureCg[0] = Point{10, 600};
    s->m_figureTime[0] = 0.5;

    const std::string coords = FormatCoordinatesFile(*s);
    EXPECT_EQ(coords.substr(0, 45), "2.500000 0 0 100 0\n1.250000 0 0 0 -100\n0 700\n");
    // Real units: x is 10 * 2.5 / 100 = 0.25, and y is (600 - 700) * 1.25 / -100 = 1.25.
    EXPECT_EQ(FormatRealCoordinatesText(*s).substr(0, 18), " 0  0.250  1.250 \n");
    bool fallback = true;
    const std::string data = FormatDataText(*s, fallback);
    EXPECT_NE(data.find("\nMono 1 =    0.250    1.250    0.500 \n"), std::string::npos);
    EXPECT_EQ(data.find(','), std::string::npos);
}

TEST_F(CommaLocale, LoaderReadsTheDecimalPoint) {
    // A number parser that follows the comma locale would stop at the point, read 2 and leave
    // ".500000" to upset the fields after it. 2.5 and 0.125 are exact in binary, so plain equality
    // is enough below.
    WriteRawFile(m_folder / "run.###", "2.500000 1 2 3 4\n0.125000 5 6 7 8\n9 10\n 0   11   12 \n");
    auto s = FreshState();
    ASSERT_TRUE(LoadCoordinatesFile(*s, m_folder / "run.###"));
    EXPECT_EQ(s->m_refLengthX, 2.5);
    EXPECT_EQ(s->m_refLengthY, 0.125);
    EXPECT_EQ(s->m_refPointsY[1], (Point{7, 8}));
    EXPECT_EQ(s->m_origin, (Point{9, 10}));
    EXPECT_EQ(s->m_figures[0][0], (Point{11, 12}));
}

}  // namespace
