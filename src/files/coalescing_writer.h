// Keeps one file up to date with the latest text it is given, written on a
// thread of its own so the caller never waits for the disk. Each write is a
// safe one (temporary file beside it, flushed and synced, then renamed over
// it), so the file on disk is always a whole earlier text, never half of
// one. While a write is under way, texts given meanwhile coalesce: only the
// latest is written next. A text equal to the last one written is not
// written again.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CoalescingFileWriter {
public:
    explicit CoalescingFileWriter(std::string path);
    // Finishes the write under way; a text still waiting is dropped.
    ~CoalescingFileWriter();
    CoalescingFileWriter(const CoalescingFileWriter&) = delete;
    CoalescingFileWriter& operator=(const CoalescingFileWriter&) = delete;

    const std::string& Path() const { return m_path; }
    // The file is to hold `text`; returns at once.
    void Submit(std::string text);
    // Returns once nothing is waiting or being written.
    void WaitIdle();
    // Ends the writing (the write under way finishes, nothing after it) and
    // removes the file: the program ended normally.
    void StopAndRemove();
    // Files written so far, and the system's error of the last write that
    // failed (0 when none did).
    int Writes() const;
    int LastError() const;

private:
    void Run();
    // The write under way finishes; nothing after it.
    void Stop();

    const std::string m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::string> m_pending;  // the latest text not yet written
    std::string m_written;                 // the text on disk
    bool m_writing = false;
    bool m_stopping = false;
    int m_writes = 0;
    int m_lastError = 0;
    std::thread m_thread;  // last: starts once the fields above exist
};
