/*
 * Draws a runner frame by frame from a recipe, knows where each marker is and how much of it
 * shows, and passes the frames through ffmpeg to get a real compressed film. Landmarks computes
 * the pose, and BodyLayers turns a pose into shapes in painting order. RenderBgr and Visibility
 * both walk those same layers, which keeps the stated truth in step with the picture. EncodedPath
 * pipes the rendered frames into ffmpeg and caches the result, and DecodedGrey reads that film
 * back through a second ffmpeg. After construction the methods only read the recipe and the
 * background, so frames can be asked for in any order.
 */
#include "tracking/runner_film.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The picture size is also written out in the ffmpeg command of EncodedPath and in Width() and
// Height() of the class, so all of them must change together.
constexpr int kW = 1920;
constexpr int kH = 1080;
// Changes whenever the drawing changes, so that cached films are made anew.
constexpr int kDrawingVersion = 4;

double Clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Smooth value noise in about [-1, 1] on a lattice of `cell` pixels.
double Hash(int x, int y, unsigned seed) {
    // Unsigned arithmetic wraps by definition, so negative lattice coordinates and overflowing
    // products still give a repeatable value.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 16 bits run from 0 to 65535, so 0 maps to -1 and 65535 to 1.
    return (h & 0xffffu) / 32767.5 - 1.0;
}
// Blends the hashes of the four lattice corners around the point. The weights add up to 1, so the
// result stays within the range of Hash. With cell 3 and x = 4, u is 1.33, i is 1, fu is 0.33 and
// su is about 0.26, so the right-hand corners weigh 26 percent.
double ValueNoise(double x, double y, double cell, unsigned seed) {
    const double u = x / cell, v = y / cell;
    const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
    const double fu = u - i, fv = v - j;
    // The smoothstep weights have zero slope at 0 and 1, which hides the lattice lines that plain
    // linear weights would show as creases.
    const double su = fu * fu * (3 - 2 * fu), sv = fv * fv * (3 - 2 * fv);
    const double a = Hash(i, j, seed), b = Hash(i + 1, j, seed);
    const double c = Hash(i, j + 1, seed), d = Hash(i + 1, j + 1, seed);
    return (a * (1 - su) + b * su) * (1 - sv) + (c * (1 - su) + d * su) * sv;
}

// All points within `half` of the segment from a to b, so the ends are round. With a equal to b it
// is a filled circle, which is how the head is made.
struct Capsule {
    FilmPoint a, b;
    double half;       // half width, pixels
    double colour[3];  // blue, green, red
    double stripes;    // depth of the cloth's texture, 0 for skin
};
struct Disc {
    FilmPoint c;
    double radius;
    double colour[3];
};
// What is drawn, back to front: capsules of a layer, then its markers.
struct Layer {
    // Painted in list order, so a later capsule covers an earlier one where they overlap.
    std::vector<Capsule> capsules;
    std::vector<int> markers;
};

// Distance from (px, py) to the nearest point of the segment; `along` receives how far from a that
// point lies, in pixels. For a = (0, 0), b = (10, 0) and the point (13, 4), t is cut from 1.3 to
// 1, `along` is 10 and the distance 5.
double SegmentDistance(double px, double py, FilmPoint a, FilmPoint b, double* along) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // A segment of no length would divide by zero; t = 0 then measures the distance to a.
    const double t = len2 > 0 ? Clamp01(((px - a.x) * dx + (py - a.y) * dy) / len2) : 0.0;
    if (along != nullptr)
        *along = t * std::sqrt(len2);
    return std::hypot(a.x + t * dx - px, a.y + t * dy - py);
}

// Angles are in radians from straight down, because y grows downwards: 0 points down, kPi / 2 to
// the right and kPi up.
FilmPoint Limb(FilmPoint from, double len, double angle) {
    return FilmPoint{from.x + len * std::sin(angle), from.y + len * std::cos(angle)};
}

// Builds the layers for one pose, with `s` in pixels a metre, so the widths below are in metres.
// The indices follow the order Landmarks fills: 0 to 8 are the near side's toe, heel, ankle, knee,
// hip, shoulder, elbow, wrist and hand, 9 to 17 the same for the far side, then 18 to 20 for neck
// and head.
std::vector<Layer> BodyLayers(const std::array<FilmPoint, 21>& p, double s) {
    const double shirt[3] = {120, 60, 40}, shirtFar[3] = {95, 48, 32};
    const double skin[3] = {110, 140, 190}, skinFar[3] = {88, 112, 152};
    const double shorts[3] = {40, 40, 45}, shoe[3] = {70, 70, 200};
    auto cap = [](FilmPoint a, FilmPoint b, double half, const double* c, double stripes) {
        return Capsule{a, b, half, {c[0], c[1], c[2]}, stripes};
    };
    std::vector<Layer> layers(6);
    const FilmPoint hipMid{(p[4].x + p[13].x) / 2, (p[4].y + p[13].y) / 2};
    const FilmPoint shoulderMid{(p[5].x + p[14].x) / 2, (p[5].y + p[14].y) / 2};
    // 0: trunk, 1: head, 2: far arm, 3: far leg, 4: near leg, 5: near arm.
    layers[0].capsules = {cap(hipMid, shoulderMid, 0.13 * s, shirt, 0.18),
                          cap(shoulderMid, p[18], 0.05 * s, skin, 0.0)};
    layers[0].markers = {18};
    const FilmPoint headCentre{(p[19].x + p[20].x) / 2, (p[19].y + p[20].y) / 2};
    layers[1].capsules = {cap(headCentre, headCentre, 0.115 * s, skin, 0.0)};
    layers[1].markers = {19, 20};
    for (int side = 0; side < 2; ++side) {
        const int o = side * 9;
        const bool far = side == 1;
        // The near arm goes into the last layer and can cover everything else; the far limbs lie
        // over trunk and head but under the near limbs.
        Layer& arm = layers[far ? 2 : 5];
        arm.capsules = {cap(p[o + 5], p[o + 6], 0.045 * s, far ? shirtFar : shirt, 0.18),
                        cap(p[o + 6], p[o + 7], 0.035 * s, far ? skinFar : skin, 0.0),
                        cap(p[o + 7], p[o + 8], 0.03 * s, far ? skinFar : skin, 0.0)};
        arm.markers = {o + 5, o + 6, o + 7, o + 8};
        Layer& leg = layers[far ? 3 : 4];
        leg.capsules = {cap(p[o + 4], p[o + 3], 0.065 * s, shorts, 0.1),
                        cap(p[o + 3], p[o + 2], 0.045 * s, far ? skinFar : skin, 0.0),
                        cap(p[o + 1], p[o + 0], 0.03 * s, shoe, 0.05),
                        cap(p[o + 2], p[o + 1], 0.03 * s, shoe, 0.05)};
        // Markers come after all capsules of their layer, so a limb never hides its own markers.
        // Where two of them overlap the later one wins, here the one nearer the toe. Visibility
        // counts on both rules.
        leg.markers = {o + 4, o + 3, o + 2, o + 1, o + 0};
    }
    return layers;
}

}  // namespace

// The entries are filled by position, so they must follow the field order of RunnerFilmRecipe. The
// list is built on the first call and the reference stays valid until the program ends.
const std::vector<RunnerFilmRecipe>& RunnerFilms() {
    // name, fps, frames, pixels a metre, speed, cadence, marker, noise, light,
    // shade, bitrate; the gait: phase, far side, near shoulder, arm swing,
    // elbow bend; seed.
    static const std::vector<RunnerFilmRecipe> films = {
        // Into the shade of the stand.
        {"pista50", 50, 12, 255, 3.2, 1.4, 8, 3, 1.0, 0.55, "12M", 0.949, -0.109, -0.029, 0.002,
         -0.002, 0.660, 1.867, 11},
        // Dim light, a noisy sensor.
        {"pista60", 60, 12, 290, 3.8, 1.4, 7, 6, 0.7, 1.0, "16M", 4.269, -0.126, -0.012, 0.039,
         -0.049, 0.763, 1.852, 22},
        // Jogging, 30 pictures a second, into some shade.
        {"pista30", 30, 12, 225, 1.6, 1.05, 6, 4, 1.0, 0.7, "8M", 3.581, -0.134, -0.064, -0.004,
         -0.054, 0.773, 1.787, 33},
    };
    return films;
}

RunnerFilm::RunnerFilm(RunnerFilmRecipe recipe) : m_recipe(std::move(recipe)) {
    // Stands above, a running track below, both with fine texture.
    m_background.resize(static_cast<std::size_t>(kW) * kH * 3);
    // Read from the member, since the parameter has already been moved from.
    const unsigned seed = m_recipe.seed;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            float* c = &m_background[(static_cast<std::size_t>(y) * kW + x) * 3];
            // The two scales add up to at most about 1.6 either way, so the factor 14 below shifts
            // a colour by about 22 levels at most.
            const double fine = ValueNoise(x, y, 3.0, seed) * 0.6 + ValueNoise(x, y, 9.0, seed + 1);
            const double coarse = ValueNoise(x, y, 60.0, seed + 2);
            if (y < 430) {
                // Rows of seats and people: blocks of colour.
                const int row = y / 24, block = (x + row * 37) / 31;
                // Every pixel of a block hashes the same pair, which gives the block one flat
                // colour; the shift of 37 pixels a row keeps the block edges from lining up.
                const double k = Hash(block, row, seed + 3);
                c[0] = static_cast<float>(110 + 50 * k + 14 * fine);
                c[1] = static_cast<float>(115 + 35 * Hash(block, row, seed + 4) + 14 * fine);
                c[2] = static_cast<float>(120 + 45 * Hash(block, row, seed + 5) + 14 * fine);
                if (y % 24 < 3) {
                    for (int k3 = 0; k3 < 3; ++k3)
                        c[k3] *= 0.6f;
                }
            } else {
                // The same grain goes into all three channels, so the track varies in brightness
                // and hardly in hue.
                const double grain = 18 * fine + 10 * coarse;
                c[0] = static_cast<float>(60 + grain);
                c[1] = static_cast<float>(75 + grain);
                c[2] = static_cast<float>(150 + grain);
                const int lane = (y - 430) % 170;
                if (lane < 5) {
                    c[0] = c[1] = c[2] = static_cast<float>(215 + 10 * fine);
                }
            }
        }
    }
}

// Computes the pose from the frame number alone: the hips move along the path, then each side is
// chained outwards from its hip, and neck and head follow from the shoulders.
std::array<FilmPoint, 21> RunnerFilm::Landmarks(int frame) const {
    const RunnerFilmRecipe& k = m_recipe;
    const double s = k.pixelsPerMetre;
    const double t = frame / k.fps;
    const double phi = 2 * kPi * k.cadence * t + k.phase;
    // The hip moves at constant speed. For the 50 pictures a second recipe that is 3.2 * 255 / 50,
    // about 16.3 pixels a frame, from 560 at frame 0 to about 740 at frame 11.
    const double hx = 560 + k.speed * s * t;
    // The doubled phase makes the body rise and fall twice a stride, once for each leg.
    const double hy = 500 + 0.9 * s - 0.03 * s * std::cos(2 * phi);
    std::array<FilmPoint, 21> p{};
    auto limb = [s](FilmPoint a, double len, double angle) { return Limb(a, len * s, angle); };
    for (int side = 0; side < 2; ++side) {
        // The far leg runs half a stride behind the near one.
        const double psi = phi + (side == 0 ? 0.0 : kPi);
        const FilmPoint hip =
            side == 0 ? FilmPoint{hx, hy} : FilmPoint{hx + k.farX * s, hy + k.farY * s};
        const double thigh = 0.25 + 0.55 * std::sin(psi);
        // The bend stays between 0.35 and 0.90 radians. Being positive, it puts the shank behind
        // the thigh for a runner going right, so the knee cannot bend the wrong way.
        const double bend = 0.35 + 0.55 * (0.5 + 0.5 * std::sin(psi - 1.9));
        const double shank = thigh - bend;
        const FilmPoint knee = limb(hip, 0.44, thigh);
        const FilmPoint ankle = limb(knee, 0.43, shank);
        const double foot = shank + kPi / 2 - 0.2 * std::sin(psi);
        const FilmPoint toe = limb(ankle, 0.17, foot);
        const FilmPoint heel = limb(ankle, 0.07, foot + kPi * 0.8);
        FilmPoint shoulder = limb(hip, 0.52, kPi + 0.15);
        if (side == 0)
            shoulder = FilmPoint{shoulder.x + k.shoulderX * s, shoulder.y + k.shoulderY * s};
        // Each arm swings half a stride off the leg of its own side, as in natural running.
        const double arm = psi + kPi;
        const double upper = -0.1 + k.armSwing * std::sin(arm);
        const double fore = upper + k.elbowBend + 0.25 * std::sin(arm);
        const FilmPoint elbow = limb(shoulder, 0.30, upper);
        const FilmPoint wrist = limb(elbow, 0.26, fore);
        const FilmPoint hand = limb(wrist, 0.08, fore);
        // This order defines the landmark numbers; BodyLayers and the tests index by it.
        const FilmPoint chain[9] = {toe, heel, ankle, knee, hip, shoulder, elbow, wrist, hand};
        std::copy(std::begin(chain), std::end(chain), p.begin() + side * 9);
    }
    // Needs both shoulders, 5 and 14, so it can only be worked out after the loop.
    const FilmPoint notch{(p[5].x + p[14].x) / 2, (p[5].y + p[14].y) / 2 - 0.05 * s};
    p[18] = notch;
    p[19] = FilmPoint{notch.x + 0.07 * s, notch.y - 0.11 * s};
    p[20] = FilmPoint{notch.x + 0.02 * s, notch.y - 0.28 * s};
    return p;
}

// Lays a 12 by 12 grid of sample points over each marker, keeps those inside its circle and
// returns the share that nothing painted later covers. The edges are taken as hard here, while
// RenderBgr softens them over about a pixel.
std::array<double, 21> RunnerFilm::Visibility(int frame) const {
    const std::array<FilmPoint, 21> p = Landmarks(frame);
    const std::vector<Layer> layers = BodyLayers(p, m_recipe.pixelsPerMetre);
    const double r = m_recipe.markerDiameter / 2;
    std::array<double, 21> seen{};
    for (std::size_t l = 0; l < layers.size(); ++l) {
        for (int m : layers[l].markers) {
            int inside = 0, visible = 0;
            for (int i = 0; i < 12; ++i) {
                for (int j = 0; j < 12; ++j) {
                    // Samples sit at cell centres: for r = 4 they run from -3.67 to 3.67.
                    const double dx = (i + 0.5) / 12 * 2 * r - r, dy = (j + 0.5) / 12 * 2 * r - r;
                    if (dx * dx + dy * dy > r * r)
                        continue;
                    ++inside;
                    bool covered = false;
                    // Markers drawn after this one in its own layer, then
                    // everything of the later layers.
                    const auto& own = layers[l].markers;
                    // The search always succeeds because m comes from this same list, so stepping
                    // one past it reaches the end at most.
                    for (auto it = std::find(own.begin(), own.end(), m) + 1; it != own.end(); ++it)
                        covered = covered ||
                                  std::hypot(p[m].x + dx - p[*it].x, p[m].y + dy - p[*it].y) < r;
                    for (std::size_t later = l + 1; later < layers.size() && !covered; ++later) {
                        for (const Capsule& c : layers[later].capsules)
                            covered = covered || SegmentDistance(p[m].x + dx, p[m].y + dy, c.a, c.b,
                                                                 nullptr) < c.half;
                        for (int o : layers[later].markers)
                            covered = covered ||
                                      std::hypot(p[m].x + dx - p[o].x, p[m].y + dy - p[o].y) < r;
                    }
                    visible += covered ? 0 : 1;
                }
            }
            seen[m] = inside > 0 ? static_cast<double>(visible) / inside : 0.0;
        }
    }
    return seen;
}

// The order of the steps matters: shapes over the background, then blur, then light, then noise.
// Noise comes last so that it is neither smoothed by the blur nor dimmed by the shade.
std::vector<std::uint8_t> RunnerFilm::RenderBgr(int frame) const {
    const RunnerFilmRecipe& k = m_recipe;
    std::vector<float> img = m_background;
    const std::array<FilmPoint, 21> p = Landmarks(frame);
    const std::vector<Layer> layers = BodyLayers(p, k.pixelsPerMetre);
    // Mixes a colour into one pixel, with cover 1 replacing it. It does not check x and y, so
    // callers clip to the picture first.
    auto blend = [&](int x, int y, const double* c, double cover) {
        float* d = &img[(static_cast<std::size_t>(y) * kW + x) * 3];
        for (int i = 0; i < 3; ++i)
            d[i] = static_cast<float>(d[i] * (1 - cover) + c[i] * cover);
    };
    const double marker[3] = {235, 242, 245};
    const double r = k.markerDiameter / 2;
    for (const Layer& layer : layers) {
        for (const Capsule& c : layer.capsules) {
            // The box is clipped to the picture. For a capsule wholly outside, the lower bound
            // ends up above the upper one and the loops do not run.
            const int x0 = std::max(0, static_cast<int>(std::min(c.a.x, c.b.x) - c.half - 2));
            const int x1 = std::min(kW - 1, static_cast<int>(std::max(c.a.x, c.b.x) + c.half + 2));
            const int y0 = std::max(0, static_cast<int>(std::min(c.a.y, c.b.y) - c.half - 2));
            const int y1 = std::min(kH - 1, static_cast<int>(std::max(c.a.y, c.b.y) + c.half + 2));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    double along = 0;
                    const double d = SegmentDistance(x, y, c.a, c.b, &along);
                    // Gives a soft edge one pixel wide: full cover up to half - 0.5, one half at
                    // exactly `half`, none from half + 0.5.
                    const double cover = Clamp01(c.half + 0.5 - d);
                    if (cover <= 0)
                        continue;
                    // Cloth: folds across the limb that move with it; the
                    // limb darker towards its edges.
                    const double fold = 1 + c.stripes * std::sin(along * 0.45 + d * 0.3);
                    const double round = 1 - 0.25 * (d / (c.half + 1)) * (d / (c.half + 1));
                    double col[3];
                    for (int i = 0; i < 3; ++i)
                        col[i] = c.colour[i] * fold * round;
                    blend(x, y, col, cover);
                }
            }
        }
        for (int m : layer.markers) {
            const FilmPoint c = p[m];
            for (int y = static_cast<int>(c.y - r - 2); y <= static_cast<int>(c.y + r + 2); ++y) {
                for (int x = static_cast<int>(c.x - r - 2); x <= static_cast<int>(c.x + r + 2);
                     ++x) {
                    if (x < 0 || y < 0 || x >= kW || y >= kH)
                        continue;
                    int in = 0;
                    for (int i = 0; i < 4; ++i) {
                        for (int j = 0; j < 4; ++j) {
                            // Tests 16 points in the pixel, at -0.375, -0.125, 0.125 and 0.375
                            // from its centre each way. Eight of them inside the circle give a
                            // cover of 0.5.
                            const double dx = x - 0.375 + i * 0.25 - c.x;
                            const double dy = y - 0.375 + j * 0.25 - c.y;
                            in += dx * dx + dy * dy <= r * r ? 1 : 0;
                        }
                    }
                    if (in > 0)
                        blend(x, y, marker, in / 16.0);
                }
            }
        }
    }
    // A lens that is not perfectly sharp, then the light: the shade of the
    // stand begins where the runner is halfway through the film.
    std::vector<float> soft(img.size());
    // Coordinates past the border repeat the border pixel, so the blur weights still add up to 1
    // there.
    auto at = [&](const std::vector<float>& v, int x, int y, int i) {
        x = std::clamp(x, 0, kW - 1);
        y = std::clamp(y, 0, kH - 1);
        return v[(static_cast<std::size_t>(y) * kW + x) * 3 + i];
    };
    // The horizontal half of the blur, written to a second buffer because each pixel needs its
    // neighbours unblurred. The vertical half is done in the last loop.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int i = 0; i < 3; ++i)
                soft[(static_cast<std::size_t>(y) * kW + x) * 3 + i] =
                    0.25f * at(img, x - 1, y, i) + 0.5f * at(img, x, y, i) +
                    0.25f * at(img, x + 1, y, i);
    // Taken from the near hip at the middle frame whichever frame is drawn, so the shade stands
    // still while the runner passes into it.
    const double shadeEdge = Landmarks(k.frames / 2)[4].x;
    // Seeding by recipe and frame makes a frame come out the same however often and in whatever
    // order it is drawn, with different noise on the next frame.
    std::mt19937 random(k.seed * 1000u + static_cast<unsigned>(frame));
    std::normal_distribution<float> noise(0.0f, static_cast<float>(k.noise));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH * 3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The light falls over 80 pixels centred on the edge. With a shade of 0.55 the factor
            // is 1 up to 40 pixels before it, 0.775 on it and 0.55 from 40 pixels after.
            const double shade = 1 - (1 - k.shade) * Clamp01((x - shadeEdge) / 80.0 + 0.5);
            const double gain = k.light * shade;
            for (int i = 0; i < 3; ++i) {
                const double v = (0.25 * at(soft, x, y - 1, i) + 0.5 * at(soft, x, y, i) +
                                  0.25 * at(soft, x, y + 1, i)) *
                                     gain +
                                 noise(random);
                // Clamped before the conversion, as noise can push a value below 0 or above 255
                // and a byte would wrap around.
                out[(static_cast<std::size_t>(y) * kW + x) * 3 + i] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            }
        }
    }
    return out;
}

std::string RunnerFilm::EncodedPath(const std::string& cacheFolder) const {
    namespace fs = std::filesystem;
    const RunnerFilmRecipe& k = m_recipe;
    char tag[512];
    // The tag holds every recipe field, so a new field must be added here or old films would be
    // reused for changed recipes. A change to the ffmpeg options below does not alter the tag and
    // needs a new kDrawingVersion. Numbers are printed to six significant digits, so finer
    // differences give the same name.
    std::snprintf(tag, sizeof tag, "%s-v%d-%g-%d-%g-%g-%g-%g-%g-%g-%g-%s-%g-%g-%g-%g-%g-%g-%g-%u",
                  k.name.c_str(), kDrawingVersion, k.fps, k.frames, k.pixelsPerMetre, k.speed,
                  k.cadence, k.markerDiameter, k.noise, k.light, k.shade, k.bitrate.c_str(),
                  k.phase, k.farX, k.farY, k.shoulderX, k.shoulderY, k.armSwing, k.elbowBend,
                  k.seed);
    const std::string path =
        cacheFolder + "/" + k.name + "-" + std::to_string(std::hash<std::string>{}(tag)) + ".mp4";
    std::error_code ec;
    // A file under this name is taken as complete, because it only gets there by the rename at the
    // end.
    if (fs::exists(path, ec))
        return path;
    fs::create_directories(cacheFolder, ec);
    // Made under a name of its own and renamed when whole: test processes
    // running at once may make the same film.
    const std::string part = path + ".part" + std::to_string(static_cast<long>(getpid())) + ".mp4";
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", k.fps);
    // Raw video has no header, so pixel format, size and rate must be given before the input and
    // match what RenderBgr returns. Using the rate for -g allows at most one second between key
    // frames, and -bf 0 turns B-frames off.
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt bgr24 -s 1920x1080 "
        "-r " +
        std::string(rate) + " -i - -c:v libx264 -preset fast -profile:v high -b:v " + k.bitrate +
        " -maxrate " + k.bitrate + " -bufsize " + k.bitrate + " -g " + rate +
        " -bf 0 -pix_fmt yuv420p '" + part + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr)
        return {};
    bool ok = true;
    for (int f = 0; f < k.frames && ok; ++f) {
        const std::vector<std::uint8_t> bgr = RenderBgr(f);
        // A short write means ffmpeg has stopped reading; the loop then ends and the film counts
        // as failed.
        ok = std::fwrite(bgr.data(), 1, bgr.size(), pipe) == bgr.size();
    }
    // pclose stands first so that it runs even after a failed write. It waits for ffmpeg to finish
    // the file, so it must come before the rename.
    ok = pclose(pipe) == 0 && ok;
    if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
        fs::remove(part, ec);
        return {};
    }
    return path;
}

// Makes the film first if it is not cached. The list is empty when there is no film or ffmpeg
// cannot be started.
std::vector<GreyPicture> RunnerFilm::DecodedGrey(const std::string& cacheFolder) const {
    std::vector<GreyPicture> out;
    const std::string film = EncodedPath(cacheFolder);
    if (film.empty())
        return out;
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -i '" + film +
                                "' -f rawvideo -pix_fmt gray -";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    for (;;) {
        GreyPicture g;
        g.width = kW;
        g.height = kH;
        g.bytes.resize(static_cast<std::size_t>(kW) * kH);
        // Each picture is exactly 1920 * 1080 = 2073600 bytes, one a pixel. Anything less is the
        // end of the stream and is dropped, so the number of pictures comes from the film and not
        // from the recipe; callers should compare the two.
        if (std::fread(g.bytes.data(), 1, g.bytes.size(), pipe) != g.bytes.size())
            break;
        out.push_back(std::move(g));
    }
    pclose(pipe);
    return out;
}

std::string TestFilmCache() {
#ifdef KVX_TEST_FILM_CACHE
    // The build can set the folder through this macro, as a string; without it the films go into
    // the system's temporary folder.
    return KVX_TEST_FILM_CACHE;
#else
    return (std::filesystem::temp_directory_path() / "kvx-test-films").string();
#endif
}
