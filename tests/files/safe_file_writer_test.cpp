// Safe replacement of files: a failed write (missing or read-only folder,
// full disk) leaves the old file whole and no temporary file behind.
#include "files/safe_file_writer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "support/process_limits.h"
#include "support/temp_folder.h"

namespace {

TEST(SafeFileWriter, ReplacesAnExistingFileAndKeepsItsMode) {
    TempFolder folder;
    const std::string path = folder / "out.txt";
    WriteRawFile(path, "old old old old\n");
    // 0640 differs from the 0644 a new file gets under the common umask of 022, so the mode check
    // passes when the old file's mode is carried over, not when a default is applied.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_TRUE(WriteFileSafely(path, "new\n"));
    EXPECT_EQ(ReadFile(path), "new\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"out.txt"});
}

TEST(SafeFileWriter, NewFileGetsTheUsualMode) {
    TempFolder folder;
    const std::string path = folder / "new.log";
    // The umask belongs to the whole process. Fixing it at 022 makes the expected mode 0666 & ~022
    // = 0644 on any machine, and it is put back before the first ASSERT, which could return early
    // and leave it changed for later tests.
    const mode_t mask = umask(022);
    EXPECT_TRUE(WriteFileSafely(path, ""));
    umask(mask);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(info.st_size, 0);
}

TEST(SafeFileWriter, MissingFolderFailsWithoutCreatingIt) {
    TempFolder folder;
    EXPECT_FALSE(WriteFileSafely(folder / "absent/out.txt", "x\n"));
    EXPECT_FALSE(FileExists(folder / "absent"));
    EXPECT_FALSE(WriteFileSafely("", "x\n"));
}

TEST(SafeFileWriter, FolderAsTargetFails) {
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "dir.txt").c_str(), 0755), 0);
    EXPECT_FALSE(WriteFileSafely(folder / "dir.txt", "x\n"));
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"dir.txt"});
}

TEST(SafeFileWriter, ReadOnlyFolderLeavesTheOldFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: permissions do not stop writes";
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "ro").c_str(), 0755), 0);
    const std::string path = folder / "ro/out.txt";
    WriteRawFile(path, "old\n");
    // Mode 0555 stops entries from being added or renamed in the folder, while out.txt itself
    // stays writable. Falling back to writing in place would therefore succeed and fail this test.
    ASSERT_EQ(chmod((folder / "ro").c_str(), 0555), 0);
    EXPECT_FALSE(WriteFileSafely(path, "new\n"));
    EXPECT_EQ(ReadFile(path), "old\n");
    EXPECT_EQ(FolderEntries(folder / "ro"), std::vector<std::string>{"out.txt"});
}

TEST(SafeFileWriter, ReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: permissions do not stop writes";
    TempFolder folder;
    const std::string path = folder / "out.txt";
    WriteRawFile(path, "old\n");
    // Renaming over a file needs write permission on its folder, not on the file, so a plain
    // rename would succeed here. The refusal has to come from looking at the target's own
    // permission.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(WriteFileSafely(path, "new\n"));
    EXPECT_EQ(ReadFile(path), "old\n");
}

// A disk that fills up during the write: the file size limit makes the
// writes fail the same way (EFBIG), also for root.
TEST(SafeFileWriter, FailedWriteLeavesTheOldFileWhole) {
    TempFolder folder;
    const std::string path = folder / "out.txt";
    const std::string old = "the old contents\n";
    WriteRawFile(path, old);

    // Starts as true so that the test also fails if the lambda never runs.
    bool written = true;
    WithFileSizeLimit(64, [&] { written = WriteFileSafely(path, std::string(10000, 'x')); });

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"out.txt"});
}

TEST(SafeFileWriter, FullDeviceIsReportedAsFailure) {
    // This device opens normally and fails on writing with ENOSPC. Ten bytes fit in the stdio
    // buffer, so the error may first appear at the flush or close, whose results must count too.
    FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr)
        GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(WriteAllAndClose(full, "some text\n", false));
    EXPECT_FALSE(WriteFileSafely("/dev/full", "some text\n"));
}

// A pipe with no reader fails at once instead of waiting for one.
TEST(SafeFileWriter, PipeWithoutReaderFailsWithoutWaiting) {
    TempFolder folder;
    const std::string path = folder / "pipe.txt";
    // A plain open of a FIFO for writing blocks until a reader appears, so a regression here would
    // hang rather than fail.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_FALSE(WriteFileSafely(path, "x\n"));
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(SafeFileWriter, SymbolicLinkIsFollowed) {
    TempFolder folder;
    const std::string target = folder / "real.txt";
    const std::string link = folder / "link.txt";
    WriteRawFile(target, "old\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(WriteFileSafely(link, "new\n"));
    EXPECT_EQ(ReadFile(target), "new\n");
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it. A rename onto the link's own
    // name would leave a regular file here and the old text in real.txt.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// A writer killed in the middle of its write leaves its temporary file; the
// next write into that folder removes it. Temporary files of writers still
// at work, and names that are not the writer's, stay.
TEST(SafeFileWriter, NextWriteRemovesTemporaryFilesOfKilledWriters) {
    TempFolder folder;
    // Three decoys share a prefix: suffixes of five and seven characters, and one of six that is a
    // folder. The cleanup must keep them all.
    WriteRawFile(folder / ".kinovex-notes", "not a temporary file\n");
    WriteRawFile(folder / ".kinovex-abcdefg", "not one either\n");
    ASSERT_EQ(mkdir((folder / ".kinovex-Folder").c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // SIGKILL cannot be caught, so no destructor tidies up. Reaching _exit means Open or Write
    // failed; it skips the exit handlers inherited from the test program, and WIFSIGNALED then
    // fails in the parent.
    if (child == 0) {
        SafeFileWriter writer;
        if (writer.Open(folder / "figures.###") && writer.Write("half a file"))
            raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> left = {".kinovex-Folder", ".kinovex-abcdefg", ".kinovex-notes"};
    ASSERT_EQ(FolderEntries(folder.Path()).size(), left.size() + 1);  // the killed writer's

    SafeFileWriter working;
    ASSERT_TRUE(working.Open(folder / "working.txt"));
    ASSERT_TRUE(working.Write("in progress\n"));
    ASSERT_TRUE(WriteFileSafely(folder / "figures.###", "whole\n"));
    std::vector<std::string> expected = left;
    expected.push_back("figures.###");
    std::vector<std::string> entries = FolderEntries(folder.Path());
    // Three decoys, figures.### and one temporary file make 5; a surviving leftover of the killed
    // writer would make 6. The Commit below shows that the remaining one is the working writer's.
    ASSERT_EQ(entries.size(), expected.size() + 1);  // the working writer's
    EXPECT_TRUE(working.Commit());
    expected.push_back("working.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder.Path()), expected);
    EXPECT_EQ(ReadFile(folder / "working.txt"), "in progress\n");
    EXPECT_EQ(ReadFile(folder / "figures.###"), "whole\n");
}

}  // namespace
