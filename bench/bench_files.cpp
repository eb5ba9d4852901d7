/*
 * Makes one uniquely named folder on the first call; if mkdtemp fails, /tmp itself serves instead
 * and is left in place at exit.
 */
#include "bench_files.h"

#include <cstdlib>
#include <filesystem>

namespace {

struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/kvx_bench_XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "/tmp";
    }
    ~Folder() {
        if (path != "/tmp") {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

}  // namespace

const std::string& BenchFolder() {
    static Folder folder;
    return folder.path;
}
