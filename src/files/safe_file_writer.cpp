#include "files/safe_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// Temporary files are ".kinovex-" and six characters of mkstemp's. Each is
// locked (flock) by its writer for as long as it exists under that name, so
// one that can be locked was left by a writer that is gone: killed, or cut
// off by a power loss, before it could remove it.
constexpr char kTempPrefix[] = ".kinovex-";
constexpr std::size_t kTempPrefixLength = sizeof kTempPrefix - 1;

bool IsTempName(const char* name) {
    if (std::strncmp(name, kTempPrefix, kTempPrefixLength) != 0)
        return false;
    const char* tail = name + kTempPrefixLength;
    for (int i = 0; i < 6; ++i) {
        const char c = tail[i];
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return tail[6] == '\0';
}

// Removes the temporary files of writers that are gone from `folder`. A
// temporary file of a writer still at work (this process's or another's)
// is locked and stays.
void RemoveStaleTempFiles(const std::string& folder) {
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (!IsTempName(entry->d_name))
            continue;
        const int fd =
            openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Only a regular file no writer holds, and still the one of that
        // name when it is removed.
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            unlinkat(dirFd, entry->d_name, 0);
        }
        close(fd);
    }
    closedir(dir);
}

mode_t CurrentUmask() {
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

}  // namespace

bool WriteAllAndClose(FILE* file, const std::string& text, bool sync) {
    bool ok = true;
    int firstError = 0;
    auto failed = [&]() {
        if (ok)
            firstError = errno != 0 ? errno : EIO;
        ok = false;
    };
    errno = 0;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        failed();
    }
    if (std::fflush(file) != 0) {
        failed();
    }
    if (ok && sync && fsync(fileno(file)) != 0 && errno != EINVAL && errno != ENOTSUP) {
        failed();
    }
    if (std::fclose(file) != 0) {
        failed();
    }
    if (!ok)
        errno = firstError;
    return ok;
}

SafeFileWriter::~SafeFileWriter() {
    Discard();
}

bool SafeFileWriter::Fail() {
    if (m_error == 0)
        m_error = errno != 0 ? errno : EIO;
    return false;
}

void SafeFileWriter::Discard() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_tempPath.empty()) {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    ReleaseLock();
}

void SafeFileWriter::ReleaseLock() {
    if (m_lockFd >= 0) {
        close(m_lockFd);
        m_lockFd = -1;
    }
}

bool SafeFileWriter::Open(const std::string& target) {
    Discard();
    m_failed = false;
    m_error = 0;
    if (target.empty()) {
        errno = ENOENT;
        return Fail();
    }
    m_target = target;

    struct stat linkInfo {};
    if (lstat(target.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved) != nullptr) {
            m_target = resolved;
        } else {
            // A dangling link: let a plain open create its destination.
            m_file = std::fopen(target.c_str(), "w");
            return m_file != nullptr || Fail();
        }
    }

    struct stat info {};
    const bool exists = stat(m_target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        // Devices and pipes are written in place; a folder fails here, and
        // so does a pipe nobody reads (instead of waiting for a reader).
        const int fd = open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return Fail();
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_file = fdopen(fd, "w");
        if (m_file == nullptr) {
            Fail();
            close(fd);
            return false;
        }
        return true;
    }
    if (exists && access(m_target.c_str(), W_OK) != 0) {
        return Fail();
    }

    const std::string folder = FolderOf(m_target);
    RemoveStaleTempFiles(folder);
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        std::string pattern = folder + "/" + kTempPrefix + "XXXXXX";
        fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            return Fail();
        }
        // Locked for as long as it exists under its name. A cleaner that
        // took it for stale in the moment before the lock has removed it:
        // then make another.
        struct stat locked {};
        if (flock(fd, LOCK_EX) != 0 || fstat(fd, &locked) != 0) {
            Fail();
            close(fd);
            unlink(pattern.c_str());
            return false;
        }
        if (locked.st_nlink == 0) {
            close(fd);
            fd = -1;
            if (attempt == 8) {
                errno = EAGAIN;
                return Fail();
            }
            continue;
        }
        m_tempPath = pattern;
    }
    // The lock outlives the stream: it is let go only once the file is
    // renamed or removed.
    m_lockFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_lockFd < 0) {
        Fail();
        close(fd);
        Discard();
        return false;
    }
    const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());
    fchmod(fd, mode);
    if (exists && geteuid() == 0) {
        // Keep the owner of a file replaced by the administrator.
        if (fchown(fd, info.st_uid, info.st_gid) != 0) {
            // Not fatal: the file is still written.
        }
    }
    m_file = fdopen(fd, "w");
    if (m_file == nullptr) {
        Fail();
        close(fd);
        Discard();
        return false;
    }
    return true;
}

bool SafeFileWriter::Write(const std::string& text) {
    if (m_file == nullptr || m_failed) {
        return false;
    }
    errno = 0;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), m_file) != text.size()) {
        m_failed = true;
        Fail();
    }
    return !m_failed;
}

bool SafeFileWriter::Commit() {
    if (m_file == nullptr) {
        if (m_error == 0)
            m_error = EBADF;
        return false;
    }
    FILE* file = m_file;
    m_file = nullptr;
    const bool closed = WriteAllAndClose(file, std::string(), !m_tempPath.empty());
    if (!closed)
        Fail();
    if (!closed || m_failed) {
        Discard();
        return false;
    }
    if (m_tempPath.empty()) {
        return true;
    }
    if (std::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        Fail();
        Discard();
        return false;
    }
    m_tempPath.clear();
    ReleaseLock();
    return true;
}

bool WriteFileSafely(const std::string& target, const std::string& text, int* error) {
    SafeFileWriter writer;
    const bool written = writer.Open(target) && writer.Write(text) && writer.Commit();
    if (error != nullptr)
        *error = written ? 0 : writer.Error();
    return written;
}

namespace {

std::string FailureLines(const SaveFailure& failure) {
    char buffer[256];
    // The GNU strerror_r: the text may or may not be put in the buffer.
    const char* reason =
        strerror_r(failure.error != 0 ? failure.error : EIO, buffer, sizeof buffer);
    return failure.path + "\n" + reason;
}

}  // namespace

std::string SaveFailureMessage(const std::string& path, int error) {
    return "No se ha podido grabar el fichero :\n" + FailureLines(SaveFailure{path, error});
}

std::string SaveFailureMessage(const std::vector<SaveFailure>& failures) {
    if (failures.size() == 1)
        return SaveFailureMessage(failures[0].path, failures[0].error);
    std::string text = "No se han podido grabar los ficheros :";
    for (const SaveFailure& failure : failures) {
        text += '\n';
        text += FailureLines(failure);
    }
    return text;
}
