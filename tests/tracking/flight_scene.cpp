/*
 * Draws a synthetic jumper on a textured background, so that trackers can be held to exactly known
 * landmark positions. For a given frame, Path gives the centre of gravity, Landmarks hangs the
 * swinging pose on it, RenderBgr paints that pose and RenderGrey converts the painting. These
 * depend only on the constructor's values and their arguments, so frames can be asked for in any
 * order and come out the same each time. WriteBgrJpeg stores such a painting, and EncodeFilm has
 * ffmpeg join numbered picture files into a film.
 */
#include "tracking/flight_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "analysis/analysis_state.h"
#include "analysis/measurements.h"
#include "support/jpeg_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

ScenePoint Add(ScenePoint a, double dx, double dy) {
    return ScenePoint{a.x + dx, a.y + dy};
}
// A step of length `len` at `angle` radians from straight down, positive
// angles towards +x (the way the athlete faces).
ScenePoint Limb(ScenePoint from, double len, double angle) {
    return ScenePoint{from.x + len * std::sin(angle), from.y + len * std::cos(angle)};
}

double Clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Projects the point onto the line and clamps the foot to the segment, which gives limbs round
// ends. For a = (0, 0), b = (10, 0) and the point (13, 4), t is 1.3, clamped to 1, and the
// distance is 5. A segment of zero length counts as the point `a`.
double SegmentDistance(double px, double py, ScenePoint a, ScenePoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
    t = Clamp01(t);
    const double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

FlightScene::FlightScene(int width, int height, double scale)
    : m_width(width), m_height(height), m_scale(scale) {
    // 100 pixels a metre at scale 1: 3 m/s forward, 2.5 m/s up, g = 9.81.
    m_vx = 300.0 * scale;
    m_vy = 250.0 * scale;
    m_g = 981.0 * scale;
}

// y grows downwards, so the upward speed is subtracted and gravity added. The top comes at 250 /
// 981 = 0.255 s at every scale; at scale 1 and height 360 the path rises from 187.2 to about
// 155.3.
ScenePoint FlightScene::Path(int frame) const {
    const double t = frame / FramesPerSecond();
    return ScenePoint{m_width * 0.35 + m_vx * t, m_height * 0.52 - m_vy * t + 0.5 * m_g * t * t};
}

std::array<ScenePoint, 21> FlightScene::Landmarks(int frame) const {
    const double s = m_scale;
    const double t = frame / FramesPerSecond();
    // The phase of 0.4 keeps the limbs out of their middle position at frame 0, where the swing is
    // already 0.39.
    const double swing = std::sin(2.0 * kPi * 1.1 * t + 0.4);
    const ScenePoint hips{0.0, 0.0};  // the pose first, placed on the path below
    std::array<ScenePoint, 21> p{};
    // side 0 right (index 0..8), side 1 left (9..17), drawn a little up and
    // behind (a three-quarter view) so that no two markers meet.
    for (int side = 0; side < 2; ++side) {
        // The opposite sign makes the two legs swing against each other, and each arm against the
        // leg of its own side.
        const double sign = side == 0 ? 1.0 : -1.0;
        const ScenePoint hip = side == 0 ? hips : Add(hips, -30.0 * s, -4.0 * s);
        const double thigh = 0.55 + 0.22 * sign * swing;
        // Works out as -0.35 + 0.04 x sign x swing, so the shank keeps pointing backwards while
        // the thigh moves between 0.33 and 0.77.
        const double shank = thigh - 0.9 - 0.18 * sign * swing;
        const ScenePoint knee = Limb(hip, 46.0 * s, thigh);
        const ScenePoint ankle = Limb(knee, 44.0 * s, shank);
        const double foot = shank + kPi / 2.0;
        const ScenePoint heel = Limb(ankle, 9.0 * s, foot + kPi * 0.75);
        const ScenePoint toe = Limb(ankle, 20.0 * s, foot);
        const ScenePoint shoulder = Add(hip, 8.0 * s, -68.0 * s);
        // Stays between 1.68 and 2.12, above the horizontal at 1.57, so the arms are held up in
        // front.
        const double upper = 1.9 - 0.22 * sign * swing;
        const double fore = upper + 0.45 + 0.15 * sign * swing;
        const ScenePoint elbow = Limb(shoulder, 33.0 * s, upper);
        const ScenePoint wrist = Limb(elbow, 29.0 * s, fore);
        const ScenePoint hand = Limb(wrist, 10.0 * s, fore);
        // The left side repeats the right side's order nine places on: the right wrist is 7, the
        // left one 16.
        const int o = side * 9;
        p[o + 0] = toe;
        p[o + 1] = heel;
        p[o + 2] = ankle;
        p[o + 3] = knee;
        p[o + 4] = hip;
        p[o + 5] = shoulder;
        p[o + 6] = elbow;
        p[o + 7] = wrist;
        p[o + 8] = hand;
    }
    // Needs both sides done, since it is set from the shoulders, 5 and 14.
    const ScenePoint neck{(p[5].x + p[14].x) / 2.0 + 1.0 * s, (p[5].y + p[14].y) / 2.0 - 13.0 * s};
    p[18] = neck;
    p[19] = Add(neck, 7.0 * s, -17.0 * s);
    p[20] = Add(neck, 3.0 * s, -43.0 * s);

    // The pose's centre of gravity by the body model, to a thousandth of a
    // pixel (the model works on whole pixels), moved onto the path.
    AnalysisState model(Rect{0, 0, 1, 1});
    model.m_cgSex = 0;
    // Thousandths keep the fraction in whole numbers, and the shift keeps coordinates positive as
    // long as joints lie within 1000 pixels of the hips: -30 becomes 970000.
    constexpr double kFine = 1000.0, kShift = 1.0e6;
    for (int i = 0; i < 21; ++i) {
        model.m_figures[0][i] = Point{static_cast<int>(std::lround(p[i].x * kFine + kShift)),
                                      static_cast<int>(std::lround(p[i].y * kFine + kShift))};
    }
    ComputeFigureCg(model, 1);
    const ScenePoint path = Path(frame);
    // Takes off shift and factor again, 1012500 giving 12.5. It is the centre of gravity that
    // follows the parabola, as in free flight, so the hips move about it as the limbs swing.
    const double dx = path.x - (model.m_figureCg[0].x - kShift) / kFine;
    const double dy = path.y - (model.m_figureCg[0].y - kShift) / kFine;
    for (ScenePoint& q : p)
        q = Add(q, dx, dy);
    return p;
}

// The texture depends on position and not on the frame, so it stands still behind the figure;
// dividing by the scale enlarges it along with the figure. The channels stay within 79 to 171,
// between the dark limbs and the light markers.
void FlightScene::Background(double x, double y, double bgr[3]) const {
    const double u = x / m_scale, v = y / m_scale;
    const double a = std::sin(0.23 * u + 0.9 * std::sin(0.071 * v));
    const double b = std::cos(0.19 * v + 0.6 * std::sin(0.053 * u));
    const double c = std::sin(0.061 * u - 0.083 * v);
    const double grey = 125.0 + 22.0 * a * b + 14.0 * c;
    bgr[0] = grey + 10.0 * b;
    bgr[1] = grey + 6.0 * a;
    bgr[2] = grey - 8.0 * c;
}

std::vector<std::uint8_t> FlightScene::RenderBgr(int frame, int hidden) const {
    const std::array<ScenePoint, 21> p = Landmarks(frame);
    // Pairs of landmark indices: {0, 2} and {9, 11} close the feet to triangles, {4, 13} joins the
    // hips and {5, 14} the shoulders.
    static const int kBones[][2] = {{0, 1},   {1, 2},   {0, 2},   {2, 3},   {3, 4},   {4, 5},
                                    {5, 6},   {6, 7},   {7, 8},   {9, 10},  {10, 11}, {9, 11},
                                    {11, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 16}, {16, 17},
                                    {4, 13},  {5, 14},  {5, 18},  {14, 18}, {18, 19}, {19, 20}};
    const double limbHalf = 6.0 * m_scale;
    const double markerRadius = 2.6 * m_scale;
    const double patchRadius = 8.0 * m_scale;
    const double limb[3] = {70.0, 45.0, 35.0};
    const double marker[3] = {245.0, 245.0, 240.0};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(m_width) * m_height * 3);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const ScenePoint& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    // The patch reaches furthest, to its radius plus 0.5, so pixels outside this box are pure
    // background and skipping them changes nothing.
    const double margin = patchRadius + 2.0;
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* row = out.data() + static_cast<std::size_t>(m_height - 1 - y) * m_width * 3;
        for (int x = 0; x < m_width; ++x) {
            double c[3];
            Background(x, y, c);
            if (x >= minX - margin && x <= maxX + margin && y >= minY - margin &&
                y <= maxY + margin) {
                double d = 1e9;
                for (const auto& bone : kBones)
                    d = std::min(d, SegmentDistance(x, y, p[bone[0]], p[bone[1]]));
                // Gives a soft edge one pixel wide: at scale 1 the cover is 1 up to 5.5 from the
                // bone, 0.5 at 6 and 0 from 6.5. That way fractions of a pixel in the pose show in
                // the picture.
                const double limbCover = Clamp01(limbHalf + 0.5 - d);
                for (int k = 0; k < 3; ++k)
                    c[k] = c[k] * (1.0 - limbCover) + limb[k] * limbCover;
                // Markers come after the limbs, which would otherwise paint over them.
                for (int i = 0; i < 21; ++i) {
                    const double dm = std::hypot(x - p[i].x, y - p[i].y);
                    if (i == hidden)
                        continue;
                    const double cover = Clamp01(markerRadius + 0.5 - dm);
                    for (int k = 0; k < 3; ++k)
                        c[k] = c[k] * (1.0 - cover) + marker[k] * cover;
                }
                if (hidden >= 0 && hidden < 21) {
                    // Background in front of this marker and its limb.
                    const double dm = std::hypot(x - p[hidden].x, y - p[hidden].y);
                    // The patch is wider than half a limb (8 against 6 at scale 1), so the limb
                    // around the joint disappears too, not just the marker.
                    const double cover = Clamp01(patchRadius + 0.5 - dm);
                    double bg[3];
                    Background(x, y, bg);
                    for (int k = 0; k < 3; ++k)
                        c[k] = c[k] * (1.0 - cover) + bg[k] * cover;
                }
            }
            for (int k = 0; k < 3; ++k)
                row[x * 3 + k] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0, 255.0)));
        }
    }
    return out;
}

GreyPicture FlightScene::RenderGrey(int frame, int hidden) const {
    const std::vector<std::uint8_t> bgr = RenderBgr(frame, hidden);
    // The last argument is the row length in bytes; RenderBgr's rows have no padding.
    return GreyFromBottomUpBgr(bgr.data(), m_width, m_height, m_width * 3);
}

bool WriteBgrJpeg(const std::string& path, int width, int height,
                  const std::vector<std::uint8_t>& bgr) {
    // Bottom-up blue-green-red rows to top-down red-green-blue ones.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = bgr.data() + static_cast<std::size_t>(height - 1 - y) * width * 3;
        std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3 + 0];
        }
    }
    // Three components at quality 95, above the default of 75, to lose less of the fine detail.
    return WriteJpeg(path, width, height, rgb, {3, 95});
}

// `pattern` is ffmpeg's pattern for numbered pictures. An unknown codec returns false before
// anything is run.
bool EncodeFilm(const std::string& pattern, const std::string& avi, const std::string& codec,
                double fps) {
    std::string options;
    if (codec == "mjpeg")
        options = "-c:v mjpeg -q:v 2 -pix_fmt yuvj420p";
    else if (codec == "h264")
        options = "-c:v libx264 -preset veryfast -crf 12 -g 12 -bf 0 -pix_fmt yuv420p";
    else
        return false;
    char rate[32];
    // %g keeps six significant digits: 25 is passed as "25" and 30000/1001 as "29.97".
    std::snprintf(rate, sizeof rate, "%g", fps);
    // -nostdin keeps ffmpeg off the test's own input, and -y replaces an existing film instead of
    // asking.
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -framerate " +
                                std::string(rate) + " -i '" + pattern + "' " + options + " '" +
                                avi + "'";
    return std::system(command.c_str()) == 0;
}
