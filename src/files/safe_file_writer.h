// Writes a file so that a failed write never destroys what was there: a
// temporary file beside the target is renamed over it only when every write,
// the flush, the sync and the close succeeded. Targets keep their permission
// bits; a device or pipe is written in place; a link's destination is
// replaced. A temporary file a killed writer left goes at the next write.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class SafeFileWriter {
public:
    SafeFileWriter() = default;
    ~SafeFileWriter();  // an uncommitted write is discarded
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Prepares the write of `target`. False when it cannot be written (empty
    // path, missing or read-only folder, read-only file, a folder as target):
    // nothing was touched.
    bool Open(const std::string& target);
    // Queues text; false once any write failed.
    bool Write(const std::string& text);
    // Flushes, syncs, closes and puts the file in place. False when anything
    // failed; the target is then as it was before Open.
    bool Commit();
    // The system's error number of the first step that failed (0 while none
    // has), for telling the user why.
    int Error() const { return m_error; }

private:
    void Discard();
    bool Fail();  // records errno as the reason, once; false
    void ReleaseLock();

    FILE* m_file = nullptr;
    std::string m_target;    // the file that is finally replaced or written
    std::string m_tempPath;  // empty when writing in place
    int m_lockFd = -1;       // holds the temporary file's lock
    bool m_failed = false;
    int m_error = 0;
};

// Writes the whole text to an open stream and closes it, checking the write,
// the flush and the close. The stream is closed in every case; on failure
// errno holds the reason of the first step that failed.
bool WriteAllAndClose(FILE* file, const std::string& text, bool sync);

// Convenience: Open, Write, Commit. `error` (when given) receives the reason
// of a failure.
bool WriteFileSafely(const std::string& target, const std::string& text, int* error = nullptr);

// What the user is told when a file asked for could not be saved: the file
// and the system's reason (strerror of `error`), one per line after
// "No se ha podido grabar el fichero :".
std::string SaveFailureMessage(const std::string& path, int error);

// The same for a save of several files, naming each that failed with its
// reason ("No se han podido grabar los ficheros :" before two or more).
struct SaveFailure {
    std::string path;
    int error = 0;
};
std::string SaveFailureMessage(const std::vector<SaveFailure>& failures);
