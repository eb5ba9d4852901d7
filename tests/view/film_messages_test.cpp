// What the window shows of the film log: tidy lines, each text once a film
// with its count, films under their names, and bounds that hold however
// much a damaged film logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/film_messages.h"

namespace {

TEST(FilmMessagesTest, LinesAreShownWithoutAddressesControlsOrTrailingBlanks) {
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"[h264 @ 0x55db9eac4900] error while decoding MB 95 51",
         "[h264] error while decoding MB 95 51"},
        {"[mov,mp4,m4a,3gp,3g2,mj2 @ 0x5623a1b0c2c0] moov atom not found",
         "[mov,mp4,m4a,3gp,3g2,mj2] moov atom not found"},
        {"[NULL @ 0x55b80c0589c0] Invalid NAL unit size (-2069246221 > 2788).",
         "Invalid NAL unit size (-2069246221 > 2788)."},
        // Only the context's own address goes; one in the text stays.
        {"[h264 @ 0xabc] bad ref @ 0x10", "[h264] bad ref @ 0x10"},
        {"/f/salto.mp4: no se pudieron examinar sus pistas (Invalid data)",
         "/f/salto.mp4: no se pudieron examinar sus pistas (Invalid data)"},
        {"  text\twith\rcontrols\x1b  \n", "text with controls"},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilmMessages::Tidy(c.line), c.shown) << c.line;

    // A long line is cut, never inside a letter.
    std::string line;
    while (line.size() < 2 * FilmMessages::kMaxText)
        line += "a\xC3\xB1";  // "añ"
    const std::string cut = FilmMessages::Tidy(line);
    EXPECT_LE(cut.size(), FilmMessages::kMaxText);
    EXPECT_GE(cut.size(), FilmMessages::kMaxText - 2);
    EXPECT_NE(static_cast<unsigned char>(cut.back()), 0xC3u);
    EXPECT_EQ(cut.compare(0, 3, "a\xC3\xB1"), 0);
}

TEST(FilmMessagesTest, EachTextOnceAFilmWithHowOftenItCameUnderTheFilmsName) {
    FilmMessages m;
    EXPECT_EQ(m.Current(), nullptr);
    m.Add({"[aac @ 0x1] early"});  // before any film: kept under no name
    m.BeginFilm("/home/ana/videos/salto roto.mp4");
    m.Add({"[h264 @ 0x55aa] error while decoding MB 3 4", "[h264 @ 0x66bb] concealing 5 errors",
           "[h264 @ 0x77cc] error while decoding MB 3 4"});
    m.Add({"[h264 @ 0x55aa] error while decoding MB 3 4"});
    ASSERT_NE(m.Current(), nullptr);
    EXPECT_EQ(m.Current()->name, "salto roto.mp4");
    ASSERT_EQ(m.Current()->entries.size(), 2u);
    EXPECT_EQ(m.Current()->entries[0].count, 3);
    EXPECT_EQ(m.Current()->Lines(), 4);
    EXPECT_EQ(m.Current()->Texts(), 2);
    EXPECT_EQ(m.Text(),
              "(antes de abrir un video)\n"
              "  [aac] early\n"
              "\n"
              "salto roto.mp4\n"
              "  [h264] error while decoding MB 3 4  (3 veces)\n"
              "  [h264] concealing 5 errors\n");

    // The next film starts afresh; a film with nothing to say is not shown.
    m.BeginFilm("C:\\videos\\limpio.mp4");
    EXPECT_EQ(m.Current()->name, "limpio.mp4");
    EXPECT_EQ(m.Current()->Lines(), 0);
    EXPECT_EQ(m.Text().find("limpio.mp4"), std::string::npos);
    m.Add({"[h264 @ 0x1] error while decoding MB 3 4"});
    EXPECT_EQ(m.Current()->entries[0].count, 1);

    const auto version = m.Version();
    m.Clear();
    EXPECT_NE(m.Version(), version);
    EXPECT_EQ(m.Current(), nullptr);
    EXPECT_EQ(m.Text(), "");
}

TEST(FilmMessagesTest, AFilmThatKeepsComplainingStaysBounded) {
    FilmMessages m;
    for (std::size_t f = 0; f < FilmMessages::kMaxFilms + 3; ++f) {
        m.BeginFilm("film" + std::to_string(f) + ".mp4");
        std::vector<std::string> lines;
        for (int i = 0; i < 5000; ++i)
            lines.push_back("[h264 @ 0x" + std::to_string(i) + "] error while decoding MB " +
                            std::to_string(i % 700) + " 1");
        m.Add(lines);
    }
    ASSERT_EQ(m.Films().size(), FilmMessages::kMaxFilms);
    EXPECT_EQ(m.Films().front().name, "film3.mp4");  // the oldest films went first
    const FilmMessages::Film& last = *m.Current();
    EXPECT_EQ(last.name, "film10.mp4");
    ASSERT_EQ(last.entries.size(), FilmMessages::kMaxEntries);
    EXPECT_EQ(last.Lines(), 5000);
    EXPECT_EQ(last.Texts(), 100 + last.dropped);
    // The first 100 texts kept, each met 8 times in 5000 lines over 700
    // texts; the lines of the other texts only counted.
    EXPECT_EQ(last.entries[0].count, 8);
    EXPECT_EQ(last.dropped, 5000 - 100 * 8);
    EXPECT_NE(m.Text().find("  ... y " + std::to_string(last.dropped) + " mensajes m\xC3\xA1s\n"),
              std::string::npos);
}

}  // namespace
