// The replay runner on any script. Scripts that name a path are skipped, so
// that a run never reads or writes files outside what the script cannot name;
// the runner works in a fresh temporary folder all the same.
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "replay/replay_runner.h"
#include "replay/script_tokens.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/kvx-replay-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0)
        std::abort();
    static std::string workFolder;
    workFolder = pattern;
    std::atexit([] { rmdir(workFolder.c_str()); });  // empty: nothing names a path
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    // What the tokens say once quotes and escapes are read, line by line.
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> tokens;
        std::string error;
        if (!TokenizeScriptLine(line, tokens, error))
            continue;
        for (const std::string& t : tokens) {
            if (t.find("path") != std::string::npos)
                return 0;
        }
    }
    std::istringstream in(script);
    std::ostringstream out;
    ReplayRunner runner(out);
    std::string error;
    const int status = runner.Run(in, error);
    if (status != 0 && status != 2)
        std::abort();
    if (status == 2 && error.empty())
        std::abort();
    return 0;
}
