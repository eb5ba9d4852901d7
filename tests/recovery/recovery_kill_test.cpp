// Recovery after a kill: the window (recovery_driver, on the display the test
// runs under) digitizes and is killed with SIGKILL at a random point of its
// work, many times; started again and told to recover, it must show the
// state after the last action it reported or the one before, from a file
// that always reads whole; a normal end then leaves no file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A child with its standard output on a pipe (and its input kept open).
struct Child {
    pid_t pid = -1;
    int out = -1;
    int in = -1;
    std::string pending;

    // The next whole line, false at the end of the output.
    bool ReadLine(std::string& line) {
        for (;;) {
            const std::size_t nl = pending.find('\n');
            if (nl != std::string::npos) {
                line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return true;
            }
            char buffer[4096];
            const ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        close(out);
        if (in >= 0)
            close(in);
        return status;
    }
};

Child Start(const std::vector<std::string>& args) {
    int outPipe[2];
    int inPipe[2];
    EXPECT_EQ(pipe(outPipe), 0);
    EXPECT_EQ(pipe(inPipe), 0);
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        dup2(outPipe[1], 1);
        dup2(inPipe[0], 0);
        close(outPipe[0]);
        close(inPipe[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(inPipe[0]);
    child.out = outPipe[0];
    child.in = inPipe[1];
    return child;
}

TEST(RecoveryAfterAKill, RestoresTheLastActionOrTheOneBeforeFromAWholeFile) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Under the leak checker: what the display's D-Bus library keeps is not ours.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const std::string suppressions = std::string("suppressions=") + KVX_LSAN_SUPPRESSIONS +
                                     (lsan != nullptr ? std::string(":") + lsan : "");
    setenv("LSAN_OPTIONS", suppressions.c_str(), 1);
    // The X keyboard library hands strndup a buffer with no terminating
    // zero; strict string checks read past it. Its strndup is bounded, so
    // the check is relaxed for the window only.
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr) {
        const std::string relaxed = std::string(asan) + ":strict_string_checks=0";
        setenv("ASAN_OPTIONS", relaxed.c_str(), 1);
    }
    const fs::path folder =
        fs::temp_directory_path() / ("kvx-recovery-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    const std::string profile = (folder / "kinovex.ini").string();
    const std::string recovery = (folder / "kinovex.recovery").string();

    const char* runsText = std::getenv("KVX_RECOVERY_RUNS");
    const int runs = runsText ? std::atoi(runsText) : 12;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    int restoredOlder = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run));
        // Work, killed once the k-th session has been handed to the writer
        // (the writing of it, or the next action, may be under way).
        const int killAt = std::uniform_int_distribution<int>(2, 100)(random);
        Child work = Start({KVX_RECOVERY_DRIVER, "work", profile, KVX_TEST_DATA_DIR});
        std::vector<std::string> sessions;
        std::string line;
        bool killed = false;
        while (work.ReadLine(line)) {
            if (line.rfind("S ", 0) == 0)
                sessions.push_back(line.substr(2));
            if (!killed && (static_cast<int>(sessions.size()) == killAt || line == "DONE")) {
                kill(work.pid, SIGKILL);
                killed = true;
            }
        }
        const int status = work.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_GE(sessions.size(), 2u);

        Child restore = Start({KVX_RECOVERY_DRIVER, "restore", profile});
        std::vector<std::string> said;
        while (restore.ReadLine(line))
            said.push_back(line);
        EXPECT_EQ(restore.Wait(), 0);
        ASSERT_EQ(said.size(), 2u) << (said.empty() ? "" : said[0]);
        ASSERT_EQ(said[0].rfind("R ", 0), 0u) << said[0];  // offered, and read whole
        const std::string restored = said[0].substr(2);
        const std::string& last = sessions.back();
        const std::string& before = sessions[sessions.size() - 2];
        EXPECT_TRUE(restored == last || restored == before)
            << "killed after " << sessions.size() << " sessions";
        restoredOlder += restored != last ? 1 : 0;
        EXPECT_EQ(said[1], "EXIT");
        // A normal end removes the file, and no temporary file is left.
        EXPECT_FALSE(fs::exists(recovery));
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "kinovex.ini" || name == "kinovex.recovery.lock" ||
                        name == "runtime")
                << name;
        }
    }
    std::printf("%d of %d runs restored the action before the last\n", restoredOlder, runs);
    fs::remove_all(folder);
}

}  // namespace
