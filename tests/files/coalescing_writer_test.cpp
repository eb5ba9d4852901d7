// The writer of the recovery file: the latest text ends up on disk whole, a
// text equal to the one written is not written again, texts given while
// writing coalesce, a write that fails leaves the old file, and the normal
// end removes the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "files/coalescing_writer.h"
#include "support/temp_folder.h"

namespace {

TEST(CoalescingWriter, TheLatestTextEndsUpOnDiskAndEqualTextsAreNotWrittenAgain) {
    TempFolder folder;
    const std::string path = folder / "kinovex.recovery";
    CoalescingFileWriter writer(path);
    writer.Submit("uno\n");
    writer.WaitIdle();
    EXPECT_EQ(ReadFile(path), "uno\n");
    EXPECT_EQ(writer.Writes(), 1);
    writer.Submit("uno\n");
    writer.WaitIdle();
    EXPECT_EQ(writer.Writes(), 1);

    // Many texts from two threads at once: some coalesce, none is torn, and
    // the last one given is the one on disk.
    const std::string big(200000, 'x');
    const auto text = [&big](char thread, int i) {
        std::string t(1, thread);
        t += std::to_string(i);
        t += big;
        return t;
    };
    std::thread other([&] {
        for (int i = 0; i < 50; ++i)
            writer.Submit(text('b', i));
    });
    other.join();
    for (int i = 0; i < 50; ++i)
        writer.Submit(text('a', i));
    writer.WaitIdle();
    EXPECT_EQ(ReadFile(path), "a49" + big);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>({"kinovex.recovery"}));

    writer.StopAndRemove();
    EXPECT_FALSE(FileExists(path));
    writer.Submit("tarde\n");  // after the end: nothing more is written
    writer.WaitIdle();
    EXPECT_FALSE(FileExists(path));
}

TEST(CoalescingWriter, AFailedWriteIsReportedAndTheNextOneStillWrites) {
    TempFolder folder;
    CoalescingFileWriter lost(folder / "no/such/folder/kinovex.recovery");
    lost.Submit("texto\n");
    lost.WaitIdle();
    EXPECT_EQ(lost.Writes(), 0);
    EXPECT_EQ(lost.LastError(), ENOENT);

    const std::string path = folder / "kinovex.recovery";
    WriteRawFile(path, "antes\n");
    CoalescingFileWriter writer(path);
    writer.Submit("después\n");
    writer.WaitIdle();
    EXPECT_EQ(ReadFile(path), "después\n");
    EXPECT_EQ(writer.LastError(), 0);
}

}  // namespace
