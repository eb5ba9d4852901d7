/*
 * Puts a fuzz input on disk under a unique name and reads back the pixels a canvas is given. A
 * non-empty m_path is the one sign that the whole input was written: ok() reports it and the
 * destructor removes the file by it.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

TemporaryInput::TemporaryInput(const std::uint8_t* data, std::size_t size,
                               const std::string& suffix) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern =
        std::string(folder && *folder ? folder : "/tmp") + "/kvx-fuzz-XXXXXX" + suffix;
    // mkstemps fills in the six X in place, so pattern then holds the real name; the suffix length
    // tells it where they end.
    const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return;
    std::size_t done = 0;
    // write may take fewer bytes than asked, so each round resumes at done.
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    if (done == size)
        m_path = pattern;
    else
        unlink(pattern.c_str());
}

TemporaryInput::~TemporaryInput() {
    if (!m_path.empty())
        unlink(m_path.c_str());
}

void TouchingCanvas::Polyline(const Point* points, int count) {
    for (int i = 0; i < count; ++i)
        sum += static_cast<std::uint32_t>(points[i].x) ^ static_cast<std::uint32_t>(points[i].y);
}

void TouchingCanvas::DrawPicture(int, int, int width, int height, const std::uint8_t* bits,
                                 int stride) {
    if (bits == nullptr || width <= 0 || height <= 0)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* row =
            bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride);
        // A row 640 pixels wide has bytes 0 and 1919 read.
        sum += row[0] + row[rowBytes - 1];
    }
}
