// A synthetic jump for the tracking tests: 21 small bright markers on a dark
// stick athlete over a textured background. The athlete's centre of gravity
// (by the body model, women's table) follows a known flight parabola while
// the legs and arms swing, a few pixels a frame. Every position is known
// exactly, in picture pixels (top-down, pixel (i, j) centred on (i, j)).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "tracking/grey_picture.h"
#include "tracking/point_tracker.h"

struct ScenePoint {
    double x = 0.0;
    double y = 0.0;
};

// Landmarks as the trackers take them.
inline std::vector<TrackPoint> AsTrackPoints(const std::array<ScenePoint, 21>& landmarks) {
    std::vector<TrackPoint> points;
    for (const ScenePoint& p : landmarks)
        points.push_back(TrackPoint{p.x, p.y});
    return points;
}

class FlightScene {
public:
    // `scale` multiplies every length of the athlete and of the path (1 for
    // a 480 x 360 picture, 2.25 for 1080p).
    FlightScene(int width, int height, double scale = 1.0);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double FramesPerSecond() const { return 50.0; }
    // The centre of gravity's path: x = x0 + vx t, y = y0 - vy t + g t^2 / 2
    // (pixels, seconds).
    double PathVx() const { return m_vx; }
    double PathVy() const { return m_vy; }
    double PathG() const { return m_g; }
    ScenePoint Path(int frame) const;

    // The 21 landmarks in landmark order at `frame`.
    std::array<ScenePoint, 21> Landmarks(int frame) const;

    // The picture of `frame`: bottom-up rows of blue, green, red, unpadded.
    // Landmark `hidden` (or none for -1) is covered by a patch of background.
    std::vector<std::uint8_t> RenderBgr(int frame, int hidden = -1) const;
    GreyPicture RenderGrey(int frame, int hidden = -1) const;

    // The background alone at (x, y), as blue, green, red.
    void Background(double x, double y, double bgr[3]) const;

private:
    int m_width;
    int m_height;
    double m_scale;
    double m_vx, m_vy, m_g;
};

// Files for the tests: the BMP by support/bmp_writer.h; the JPEG at quality 95.
bool WriteBgrJpeg(const std::string& path, int width, int height,
                  const std::vector<std::uint8_t>& bgr);
// Encodes the BMP files `pattern` (printf form, "dir/f%03d.bmp") into an AVI
// with the ffmpeg tool: codec "mjpeg" or "h264". False when ffmpeg fails.
bool EncodeFilm(const std::string& pattern, const std::string& avi, const std::string& codec,
                double fps);
