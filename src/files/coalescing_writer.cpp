/*
 * Passes texts from callers to one writer thread through a single slot, where a newer text
 * replaces one not yet taken. One mutex guards the slot, the flags and the counters. One condition
 * variable announces both new work to the thread and finished work to waiters, hence notify_all.
 */
#include "files/coalescing_writer.h"

#include <cstdio>
#include <utility>

#include "files/safe_file_writer.h"

CoalescingFileWriter::CoalescingFileWriter(std::string path)
    : m_path(std::move(path)), m_thread([this] { Run(); }) {}

CoalescingFileWriter::~CoalescingFileWriter() {
    Stop();
}

void CoalescingFileWriter::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_pending.reset();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CoalescingFileWriter::Submit(std::string text) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_pending = std::move(text);
    }
    m_changed.notify_all();
}

void CoalescingFileWriter::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopping || (!m_pending && !m_writing); });
}

void CoalescingFileWriter::StopAndRemove() {
    // The thread is joined first; a write still under way could otherwise put the file back after
    // its removal.
    Stop();
    std::remove(m_path.c_str());
}

int CoalescingFileWriter::Writes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

int CoalescingFileWriter::LastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

void CoalescingFileWriter::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || m_pending.has_value(); });
        if (m_stopping)
            return;
        std::string text = std::move(*m_pending);
        m_pending.reset();
        // No write follows to signal that the slot is empty, so waiters are woken here.
        if (text == m_written) {
            m_changed.notify_all();
            continue;
        }
        m_writing = true;
        // Submit can refill the slot during the disk write, while m_writing holds WaitIdle back.
        lock.unlock();
        int error = 0;
        const bool written = WriteFileSafely(m_path, text, &error);
        lock.lock();
        m_writing = false;
        // After a failure m_written keeps its old value, so the same text submitted again is tried
        // again.
        if (written) {
            m_written = std::move(text);
            ++m_writes;
        }
        m_lastError = written ? 0 : error;
        m_changed.notify_all();
    }
}
