// kinovex-replay SCRIPT: plays a script of user actions against the view,
// without a window, and prints what the user would have seen. See
// tools/replay/README.md for the format.
#include <cstring>
#include <fstream>
#include <iostream>

#include "replay/replay_runner.h"

namespace {
const char* const kUsage =
    "usage: kinovex-replay SCRIPT\n"
    "Plays SCRIPT (or standard input for -) against the Kinovex view with no\n"
    "window and prints what the user would have seen, one line each.\n"
    "Lines: cmd ID | key NAME | click X Y | rclick X Y | move X Y |\n"
    "       answer DIALOG ok|cancel|close [MEMBER=VALUE ...] | screen W H |\n"
    "       today YYYY-MM-DD | profile KEY=VALUE | print [MM] | dump [FIELD] | end\n"
    "Exit status: 0 at the end of the script, 2 for a line that cannot be read.\n";
}  // namespace

int main(int argc, char** argv) {
    // Asked for, the usage goes to standard output with status 0; a wrong argument count sends it
    // to standard error with status 2.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << kUsage;
        return 2;
    }
    // Declared at this level because `in` may point to it until Run returns.
    std::ifstream file;
    std::istream* in = &std::cin;
    if (std::strcmp(argv[1], "-") != 0) {
        file.open(argv[1], std::ios::binary);
        if (!file) {
            std::cerr << "kinovex-replay: cannot open " << argv[1] << '\n';
            return 2;
        }
        in = &file;
    }
    // Must come before the first input or output on the standard streams; after that its effect is
    // implementation-defined.
    std::ios::sync_with_stdio(false);
    ReplayRunner runner(std::cout);
    std::string error;
    const int status = runner.Run(*in, error);
    // The lines already shown go out before the error, so the message comes last where both
    // streams share a terminal.
    std::cout.flush();
    if (status != 0)
        std::cerr << "kinovex-replay: " << error << '\n';
    return status;
}
