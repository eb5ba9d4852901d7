// Hostile films, each made here from a small film of make_hostile_films.sh by
// byte edits: each is bounded to the film budget and to a little work (the
// module's own byte counts and memory accounting tell, not the clock), says
// why when it stops, and leaves the module working for the next film.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/avi_source.h"
#include "image/film_read_bound.h"
#include "image/film_reader.h"
#include "image/film_reference.h"
#include "support/message_recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kMiB = std::int64_t{1} << 20;

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Per process: the tests of this file run in parallel.
std::string TempFilm(const std::string& name) {
    return testing::TempDir() + "kvx_hostile_film_" + std::to_string(getpid()) + "_" + name;
}

// Every picture forward, then a jump back, is FFmpeg's own decode; past the
// last one there is none.
void ExpectEveryPicture(FilmReader& film, const Reference& ref) {
    ASSERT_GT(ref.Frames(), 0);
    for (int n = 0; n < ref.Frames(); ++n) {
        const FilmPicture* p = film.Frame(n);
        ASSERT_NE(p, nullptr) << "frame " << n;
        EXPECT_TRUE(IsReferencePicture(*p, ref, n)) << "frame " << n;
    }
    EXPECT_EQ(film.Frame(ref.Frames()), nullptr);
    const FilmPicture* back = film.Frame(3);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(IsReferencePicture(*back, ref, 3));
}

// A film followed by half a gigabyte of zeros or of junk (a camera that
// reserved the file and stopped short): every picture is there, and the
// scan, the probe and the steps past the last picture read a few tens of
// megabytes past the film, not the whole run.
TEST(HostileFilmTest, RunOfZerosOrJunkAfterTheFilmEndsTheScanQuickly) {
    struct Case {
        const char* film;
        FilmContainers containers;
        bool junk;
    };
    const Case cases[] = {
        {"hostile_h264.mkv", FilmContainers::Any, false},
        {"hostile_h264.avi", FilmContainers::Any, false},
        {"hostile_h264.avi", FilmContainers::AviOnly, false},
        {"hostile_h264.mp4", FilmContainers::Any, false},
        {"hostile_h264.mkv", FilmContainers::Any, true},
        {"hostile_h264.avi", FilmContainers::AviOnly, true},
    };
    const Reference ref = LoadReference("hostile_h264");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.film) + (c.junk ? " junk" : " zeros") +
                     (c.containers == FilmContainers::Any ? " any" : " avi"));
        const std::string path = TempFilm(std::string("tail_") + c.film);
        Bytes bytes = ReadAll(FilmPath(c.film));
        const std::int64_t filmBytes = static_cast<std::int64_t>(bytes.size());
        const std::int64_t tail = c.junk ? 96 * kMiB : 512 * kMiB;
        if (c.junk) {
            // Bytes that look like nothing: a simple generator, not zeros.
            std::uint32_t x = 12345;
            bytes.reserve(bytes.size() + static_cast<std::size_t>(tail));
            for (std::int64_t i = 0; i < tail; ++i) {
                x = x * 1664525u + 1013904223u;
                bytes.push_back(static_cast<std::uint8_t>(x >> 24));
            }
            WriteAll(path, bytes);
        } else {
            WriteAll(path, bytes);
            ASSERT_EQ(truncate(path.c_str(), filmBytes + tail), 0);  // a hole: no disk used
        }
        {
            FilmReader film;
            ASSERT_TRUE(film.Open(path, c.containers));
            ASSERT_TRUE(film.PrepareFirstStream());
            ExpectEveryPicture(film, ref);
            // Open, probe, scan and the way past the end, each bounded.
            EXPECT_LT(film.BytesRead(), filmBytes + 4 * FilmReadBound::kBytesPastLastPacket);
        }
        std::remove(path.c_str());
    }
}

}  // namespace
