// What the window shows of the film log: the decoder's warnings and errors
// grouped under the film they came from, each different text once with how
// often it came, and bounded however long a damaged film keeps complaining.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FilmMessages {
public:
    struct Entry {
        std::string text;
        int count = 1;
    };
    struct Film {
        std::string name;  // the file's name, "" for lines before any film
        std::vector<Entry> entries;
        int dropped = 0;    // lines past kMaxEntries, not kept
        int Lines() const;  // every line received, repeats and dropped included
        // The different texts received (a decoder that reads a damaged spot
        // again says the same again): the entries and the dropped lines.
        int Texts() const { return static_cast<int>(entries.size()) + dropped; }
    };

    static constexpr std::size_t kMaxFilms = 8;
    static constexpr std::size_t kMaxEntries = 100;
    static constexpr std::size_t kMaxText = 300;

    // The lines that follow come from the film at `path`.
    void BeginFilm(const std::string& path);
    // Lines of the film log, oldest first.
    void Add(const std::vector<std::string>& lines);
    void Clear();

    const std::vector<Film>& Films() const { return m_films; }
    // The film opened last, or null when nothing was logged since.
    const Film* Current() const;
    // Changes with every line added, every film begun and every Clear.
    std::uint64_t Version() const { return m_version; }
    // The whole log as the window shows it: each film's name, then its
    // texts indented, "(N veces)" after a repeated one.
    std::string Text() const;

    // A line as shown: FFmpeg's "[h264 @ 0x55d0c2a0] " context without the
    // address ("[h264] ") and a nameless context's "[NULL @ 0x...] " not at
    // all, control characters and trailing blanks removed,
    // cut to kMaxText bytes.
    static std::string Tidy(const std::string& line);

private:
    std::vector<Film> m_films;
    bool m_open = false;  // a film was begun and is the last of m_films
    std::uint64_t m_version = 0;
};
