#include "files/safe_file_writer.h"

#include <fcntl.h>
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

    std::string pattern = FolderOf(m_target) + "/.kinovex-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        return Fail();
    }
    m_tempPath = pattern;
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
    return true;
}

bool WriteFileSafely(const std::string& target, const std::string& text, int* error) {
    SafeFileWriter writer;
    const bool written = writer.Open(target) && writer.Write(text) && writer.Commit();
    if (error != nullptr)
        *error = written ? 0 : writer.Error();
    return written;
}

std::string SaveFailureMessage(const std::string& path, int error) {
    char buffer[256];
    // The GNU strerror_r: the text may or may not be put in the buffer.
    const char* reason = strerror_r(error != 0 ? error : EIO, buffer, sizeof buffer);
    return "No se ha podido grabar el fichero :\n" + path + "\n" + reason;
}
