#include "view/view_transform.h"

#include <algorithm>
#include <cmath>

namespace {

std::int32_t FloorToInt32(double v) {
    return TruncateToInt32(std::floor(v));
}

// The offset along one axis that centres an extent of `shown` client pixels
// in `size`, for a picture of `n` pixels at `scale`. At 1:1 it is the source's
// own whole-pixel offset.
double CentredOffset(int n, double scale, int size, PictureKind kind) {
    if (scale == 1.0) {
        if (kind == PictureKind::Film) {
            // Taken as the film module always placed its frames.
            const unsigned quarters = static_cast<unsigned>(n) * 4u;
            return static_cast<double>(size / 2 - static_cast<int>(quarters / 8));
        }
        // Centred; a still picture larger than the view too (its own rule put
        // it at the top-left corner, cutting off the rest).
        return static_cast<double>((size - n) / 2);
    }
    return std::floor((size - n * scale) / 2.0);
}

// One axis held: a picture larger than the client area still covers it, a
// smaller one is centred.
double HoldAxis(double offset, int n, double scale, int size, PictureKind kind) {
    const double shown = n * scale;
    if (shown <= size)
        return CentredOffset(n, scale, size, kind);
    return std::clamp(offset, size - shown, 0.0);
}

ViewTransform Held(const ViewTransform& t, int w, int h, const Rect& client, PictureKind kind) {
    ViewTransform out = t;
    out.x = HoldAxis(t.x, w, t.scale, client.Width(), kind);
    out.y = HoldAxis(t.y, h, t.scale, client.Height(), kind);
    return out;
}

}  // namespace

Point ViewTransform::ToClient(Point p) const {
    return Point{FloorToInt32((p.x + 0.5) * scale + x), FloorToInt32((p.y + 0.5) * scale + y)};
}

Point ViewTransform::ToPicture(Point c) const {
    return Point{FloorToInt32((c.x + 0.5 - x) / scale), FloorToInt32((c.y + 0.5 - y) / scale)};
}

double FitScale(int w, int h, const Rect& client) {
    if (w <= 0 || h <= 0)
        return 1.0;
    const int cw = std::max(1, client.Width());
    const int ch = std::max(1, client.Height());
    if (w <= cw && h <= ch)
        return 1.0;
    return std::min(static_cast<double>(cw) / w, static_cast<double>(ch) / h);
}

double MinZoom(int w, int h, const Rect& client) {
    return FitScale(w, h, client) / kMinZoomBelowFit;
}

ViewTransform FitTransform(int w, int h, const Rect& client, PictureKind kind) {
    if (w <= 0 || h <= 0)
        return ViewTransform{};
    ViewTransform t;
    t.scale = FitScale(w, h, client);
    return Held(t, w, h, client, kind);
}

ViewTransform ActualSizeTransform(int w, int h, const Rect& client, PictureKind kind) {
    if (w <= 0 || h <= 0)
        return ViewTransform{};
    ViewTransform t;
    t.scale = 1.0;
    t.x = CentredOffset(w, 1.0, client.Width(), kind);
    t.y = CentredOffset(h, 1.0, client.Height(), kind);
    return Held(t, w, h, client, kind);
}

ViewTransform ZoomAbout(const ViewTransform& t, double scale, double aboutX, double aboutY, int w,
                        int h, const Rect& client, PictureKind kind) {
    if (w <= 0 || h <= 0)
        return ViewTransform{};
    const double s = std::clamp(scale, MinZoom(w, h, client), kMaxZoom);
    // The picture point under `about` stays under it.
    const double px = (aboutX - t.x) / t.scale;
    const double py = (aboutY - t.y) / t.scale;
    ViewTransform out{s, aboutX - px * s, aboutY - py * s};
    return Held(out, w, h, client, kind);
}

ViewTransform PanBy(const ViewTransform& t, double dx, double dy, int w, int h, const Rect& client,
                    PictureKind kind) {
    if (w <= 0 || h <= 0)
        return ViewTransform{};
    ViewTransform out{t.scale, t.x + dx, t.y + dy};
    return Held(out, w, h, client, kind);
}
