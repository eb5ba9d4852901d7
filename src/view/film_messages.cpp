/*
 * Turns raw decoder lines into a bounded log grouped by film. BeginFilm opens a group, Add passes
 * each line through Tidy and counts it in the last group, and Text writes the groups out oldest
 * first. Each change raises m_version, so a caller can compare versions to see whether its copy of
 * the text is stale.
 */
#include "view/film_messages.h"

#include <algorithm>
#include <cctype>

#include "base/c_locale.h"

// Counts of 3 and 1 with 2 dropped give 6.
int FilmMessages::Film::Lines() const {
    int n = dropped;
    for (const Entry& e : entries)
        n += e.count;
    return n;
}

void FilmMessages::BeginFilm(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    Film film;
    film.name = slash == std::string::npos ? path : path.substr(slash + 1);
    m_films.push_back(std::move(film));
    // At most one film is added per call, so erasing the oldest one restores the limit.
    if (m_films.size() > kMaxFilms)
        m_films.erase(m_films.begin());
    m_open = true;
    ++m_version;
}

void FilmMessages::Add(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const std::string text = Tidy(line);
        if (text.empty())
            continue;
        // This nameless group leaves m_open false, so Current() still returns null until BeginFilm
        // runs.
        if (m_films.empty())
            m_films.emplace_back();  // lines before any film was opened
        Film& film = m_films.back();
        auto same = std::find_if(film.entries.begin(), film.entries.end(),
                                 [&](const Entry& e) { return e.text == text; });
        // A text already held keeps counting when the table is full. A new one is then only
        // tallied, so its repeats raise dropped each time.
        if (same != film.entries.end())
            ++same->count;
        else if (film.entries.size() < kMaxEntries)
            film.entries.push_back(Entry{text, 1});
        else
            ++film.dropped;
        ++m_version;
    }
}

void FilmMessages::Clear() {
    m_films.clear();
    m_open = false;
    ++m_version;
}

const FilmMessages::Film* FilmMessages::Current() const {
    if (!m_open || m_films.empty())
        return nullptr;
    return &m_films.back();
}

std::string FilmMessages::Text() const {
    std::string out;
    for (const Film& film : m_films) {
        if (film.entries.empty() && film.dropped == 0)
            continue;
        if (!out.empty())
            out += '\n';
        out += (film.name.empty() ? std::string("(antes de abrir un video)") : film.name) + '\n';
        for (const Entry& e : film.entries) {
            out += "  " + e.text;
            if (e.count > 1)
                out += FormatCLocale("  (%d veces)", e.count);
            out += '\n';
        }
        if (film.dropped > 0)
            out += FormatCLocale("  ... y %d mensajes m\xC3\xA1s\n", film.dropped);
    }
    return out;
}

std::string FilmMessages::Tidy(const std::string& line) {
    std::string text;
    text.reserve(std::min(line.size(), kMaxText));
    for (std::size_t i = 0; i < line.size() && text.size() < kMaxText; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // " @ 0x..." inside a leading "[...]": the context's address.
        if (c == ' ' && line.compare(i, 5, " @ 0x") == 0 && !text.empty() && text[0] == '[' &&
            text.find(']') == std::string::npos) {
            // Skips the hex digits and stops i one short, because the loop's own ++i then lands on
            // the character after them, normally the closing bracket.
            std::size_t j = i + 5;
            while (j < line.size() && std::isxdigit(static_cast<unsigned char>(line[j])))
                ++j;
            i = j - 1;
            continue;
        }
        // Line breaks become blanks too, so an entry stays on one line in Text().
        text += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    }
    // A cut inside a UTF-8 sequence would leave half a letter.
    if (text.size() == kMaxText) {
        // Ends with lead just past the last lead byte. With 300 bytes ending in a lone 0xC3, one
        // byte is there where two are needed, so the text shrinks to 299.
        std::size_t lead = text.size();
        while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            const unsigned char c = static_cast<unsigned char>(text[lead - 1]);
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (text.size() - (lead - 1) < length)
                text.resize(lead - 1);
        }
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // The address is already gone, so "[NULL @ 0x0] msg" arrives as "[NULL] msg" and leaves "msg".
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    // A context without a name (a parser's) says "[NULL]": nothing to read.
    if (text.compare(first, 7, "[NULL] ") == 0)
        first = text.find_first_not_of(' ', first + 7);
    return first == std::string::npos ? std::string() : text.substr(first);
}
