// Films of a runner like those coaches bring from phones, for the tracking
// tests: 1920 x 1080, a textured track and stands, an athlete with tape
// markers 6 to 8 pixels across on the 21 landmarks, limbs drawn in depth
// order (so near limbs cover far markers), feet and hands moving up to about
// 40 pixels a frame, sensor noise and shade, encoded as H.264 at phone
// bitrates by the ffmpeg tool. The truth (every marker's position and how
// much of it is in sight) is kept exactly.
//
// Coordinates are picture pixels, x to the right, y downwards, pixel (i, j)
// centred on (i, j).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tracking/grey_picture.h"

struct FilmPoint {
    double x = 0.0;
    double y = 0.0;
};

struct RunnerFilmRecipe {
    std::string name;
    double fps = 50.0;
    int frames = 12;
    double pixelsPerMetre = 255.0;  // the athlete's size on the picture
    double speed = 3.2;             // running speed, m/s
    double cadence = 1.4;           // strides a second
    double markerDiameter = 8.0;    // pixels
    double noise = 3.0;             // sensor noise, grey levels (sigma)
    double light = 1.0;             // overall exposure
    double shade = 1.0;             // light left in the shade the runner enters
    std::string bitrate = "12M";
    // The gait: phase at the first frame, the far side's offset (metres),
    // the near shoulder's offset, arm swing and elbow bend.
    double phase = 0.0;
    double farX = -0.11, farY = -0.03;
    double shoulderX = 0.0, shoulderY = 0.0;
    double armSwing = 0.66, elbowBend = 1.87;
    unsigned seed = 1;
};

// The three films the tests use: 50, 60 and 30 pictures a second, markers
// of 8, 7 and 6 pixels, shade, dim light and noise.
const std::vector<RunnerFilmRecipe>& RunnerFilms();

class RunnerFilm {
public:
    explicit RunnerFilm(RunnerFilmRecipe recipe);

    const RunnerFilmRecipe& Recipe() const { return m_recipe; }
    int Width() const { return 1920; }
    int Height() const { return 1080; }

    // The 21 landmarks in landmark order at `frame`.
    std::array<FilmPoint, 21> Landmarks(int frame) const;
    // How much of each marker is in sight at `frame`, 0 to 1.
    std::array<double, 21> Visibility(int frame) const;
    // The picture of `frame` as drawn, before encoding: top-down rows of
    // blue, green, red.
    std::vector<std::uint8_t> RenderBgr(int frame) const;

    // The encoded film (MP4), made once and kept in `cacheFolder` under a
    // name that changes with the recipe; empty when ffmpeg fails.
    std::string EncodedPath(const std::string& cacheFolder) const;
    // The grey pictures of the encoded film as a decoder gives them.
    std::vector<GreyPicture> DecodedGrey(const std::string& cacheFolder) const;

private:
    RunnerFilmRecipe m_recipe;
    std::vector<float> m_background;  // 3 floats a pixel, top-down, no light yet
};

// Where the tests keep films they make (the build folder).
std::string TestFilmCache();
