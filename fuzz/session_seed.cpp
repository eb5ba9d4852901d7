// Writes the recovery text of a view that loaded the coordinates file named
// (or of a fresh view, with no file named) to standard output: seeds for the
// session target, as the program writes them.
#include <cstdio>

#include "files/coordinates_file.h"
#include "headless/scripted_platform.h"
#include "view/session_state.h"
#include "view/view.h"

int main(int argc, char** argv) {
    ScriptedPlatform platform;
    platform.strict = false;
    CVorView view(platform);
    if (argc > 1)
        LoadCoordinatesFile(view, argv[1]);
    const std::string text = FormatSessionState(view);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
