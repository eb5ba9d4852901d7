// What one run of a program costs the machine, for the whole-process
// benchmarks: its wall time, its CPU time (all threads, user and system) and
// the pages it faulted in (minor faults: each a fresh page zeroed, or one
// mapped again), as "WALL_US CPU_US FAULTS". The program's own output is
// dropped; the exit status is its own (127 when it could not be started).
//
//   process_usage PROGRAM [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

long long Microseconds(const timeval& t) {
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: process_usage PROGRAM [ARGS...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return 127;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return 127;
    const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    std::printf("%lld %lld %ld\n", static_cast<long long>(wall),
                Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime), usage.ru_minflt);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
