// The replay runner: lines it cannot read and the printed page's scale.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "replay/replay_runner.h"

namespace {

TEST(ReplayRunner, BadLinesExitWith2NamingTheLine) {
    const std::pair<const char*, int> scripts[] = {
        {"cmd 32771\nclick 1\n", 2},
        {"dump m_noSuchField\n", 1},
        {"cmd 32771\nscreen 800 600\n", 2},
        {"answer CScaleDlg maybe\n", 1},
        {"today 2001-02-30\n", 1},
        {"frobnicate\n", 1},
        {"print 0\n", 1},
        {"cmd 3x\n", 1},
        {"key Right\nkey Foo\n", 2},
        {"key Ctrl+\n", 1},
        {"key Hyper+J\n", 1},
        {"key F2x\n", 1},
    };
    for (const auto& [script, line] : scripts) {
        std::istringstream in(script);
        std::ostringstream out;
        ReplayRunner runner(out);
        std::string error;
        EXPECT_EQ(runner.Run(in, error), 2) << script;
        EXPECT_EQ(error.rfind("line " + std::to_string(line) + ":", 0), 0u) << error;
    }
}

// Keys of a keyboard that have no accelerator do nothing.
TEST(ReplayRunner, KeysWithoutAnAcceleratorDoNothing) {
    // The dump is the last line of the same script, so it shows what the keys before it left
    // behind. An unreadable key would end the run with 2, so "shift+ctrl+f12" also shows that
    // lower case and either order of modifiers are read.
    std::istringstream in(
        "key Ctrl+J\nkey Home\nkey shift+ctrl+f12\nkey 7\nkey PageDown\ndump m_activeFigure\n");
    std::ostringstream out;
    ReplayRunner runner(out);
    std::string error;
    ASSERT_EQ(runner.Run(in, error), 0) << error;
    EXPECT_NE(out.str().find("m_activeFigure = 0\n"), std::string::npos) << out.str();
}

// Values no window delivers are unreadable lines: pointer coordinates
// outside a signed 16-bit word, larger screens, printers beyond 10 m. The
// ends of each range are read.
TEST(ReplayRunner, ValuesOutsideTheirRangeAreUnreadable) {
    // 2147483647 and -2147483648 still fit a 32-bit int and must be refused for their range, while
    // 99999999999 does not fit and must be refused as no integer.
    const std::pair<const char*, const char*> refused[] = {
        {"click 32768 10", "click coordinates must lie within -32768..32767"},
        {"click 10 -32769", "click coordinates must lie within -32768..32767"},
        {"rclick 2147483647 0", "rclick coordinates must lie within -32768..32767"},
        {"move -2147483648 5", "move coordinates must lie within -32768..32767"},
        {"screen 32768 600", "screen sizes must be at most 32767"},
        {"screen 800 2000000000", "screen sizes must be at most 32767"},
        {"print 10001", "print needs a width of 1..10000 millimetres"},
        {"click 99999999999 1", "click needs two integer coordinates"},
    };
    for (const auto& [line, why] : refused) {
        std::istringstream in(std::string(line) + "\n");
        std::ostringstream out;
        ReplayRunner runner(out);
        std::string error;
        EXPECT_EQ(runner.Run(in, error), 2) << line;
        EXPECT_EQ(error, std::string("line 1: ") + why) << line;
    }
    // One runner takes all six lines, so a single refused end makes the result non-zero and the
    // error tells which line it was.
    std::istringstream in(
        "screen 32767 32767\nclick 32767 -32768\nrclick -32768 32767\nmove 0 0\n"
        "print 10000\nprint 1\n");
    std::ostringstream out;
    ReplayRunner runner(out);
    std::string error;
    EXPECT_EQ(runner.Run(in, error), 0) << error;
}

// A line is read up to kMaxLineBytes: one longer (a device of endless bytes
// given as the script) is unreadable, read no further; the longest one and
// a last line without its break are played.
TEST(ReplayRunner, ALineLongerThanTheLimitIsUnreadable) {
    const std::string longest(ReplayRunner::kMaxLineBytes, ' ');
    {
        std::istringstream in("cmd 32771\n" + longest + " \ndump m_activeFigure\n");
        std::ostringstream out;
        ReplayRunner runner(out);
        std::string error;
        EXPECT_EQ(runner.Run(in, error), 2);
        EXPECT_EQ(error, "line 2: longer than 65536 bytes");
        EXPECT_EQ(out.str().find("m_activeFigure"), std::string::npos);
        // Read no further than one byte past the limit.
        EXPECT_EQ(static_cast<std::size_t>(in.tellg()), 10 + ReplayRunner::kMaxLineBytes + 1);
    }
    std::istringstream in("cmd 32771\n" + longest + "\ndump m_activeFigure");
    std::ostringstream out;
    ReplayRunner runner(out);
    std::string error;
    EXPECT_EQ(runner.Run(in, error), 0) << error;
    EXPECT_NE(out.str().find("m_activeFigure = 0\n"), std::string::npos) << out.str();
}

TEST(ReplayRunner, PrintShowsThePictureScale) {
    // Two paper widths with neighbouring results: 203 mm must print "page W 14" and 190 mm "page W
    // 13". The newline in the search keeps 14 from matching 140.
    for (auto [mm, w] : {std::pair{203, 14}, std::pair{190, 13}}) {
        std::istringstream in("print " + std::to_string(mm) + "\n");
        std::ostringstream out;
        ReplayRunner runner(out);
        std::string error;
        ASSERT_EQ(runner.Run(in, error), 0) << error;
        EXPECT_NE(out.str().find("page W " + std::to_string(w) + "\n"), std::string::npos);
    }
}

}  // namespace
