// The replay runner: lines it cannot read and the printed page's scale.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "replay/replay_runner.h"

namespace {

TEST(ReplayRunner, BadLinesExitWith2NamingTheLine) {
    const char* scripts[] = {
        "cmd 32771\nclick 1\n",
        "dump m_noSuchField\n",
        "cmd 32771\nscreen 800 600\n",
        "answer CScaleDlg maybe\n",
        "today 2001-02-30\n",
        "frobnicate\n",
        "print 0\n",
        "cmd 3x\n",
    };
    const int lines[] = {2, 1, 2, 1, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i) {
        std::istringstream in(scripts[i]);
        std::ostringstream out;
        ReplayRunner runner(out);
        std::string error;
        EXPECT_EQ(runner.Run(in, error), 2) << scripts[i];
        EXPECT_EQ(error.rfind("line " + std::to_string(lines[i]) + ":", 0), 0u) << error;
    }
}

TEST(ReplayRunner, PrintShowsThePictureScale) {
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
