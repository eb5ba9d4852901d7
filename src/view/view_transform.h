// The one transform between the picture's own pixels, in which the analysis
// holds every point, and the client area: client = picture x scale + offset.
// Paint maps points out through it, clicks and the pointer readout map in
// through its inverse. With no picture open it is the identity.
//
// The one thing to know: a stored point is a whole picture pixel. A click at
// client pixel c takes the picture pixel under its centre,
// floor((c + 0.5 - offset) / scale), and a point is drawn at its pixel's
// centre, floor((p + 0.5) x scale + offset); at 1:1 with a whole-pixel offset
// both are plain additions, so nothing moves.
#pragma once

#include "base/geometry.h"

struct ViewTransform {
    double scale = 1.0;
    double x = 0.0;  // client position of the picture's left edge
    double y = 0.0;  // client position of the picture's top edge

    friend bool operator==(const ViewTransform&, const ViewTransform&) = default;

    bool IsIdentity() const { return scale == 1.0 && x == 0.0 && y == 0.0; }
    // The client pixel at the centre of picture pixel p (held at the ends of
    // the int range for points a file may hold).
    Point ToClient(Point p) const;
    // The picture pixel under the centre of client pixel c.
    Point ToPicture(Point c) const;
    // A length of n picture pixels in client pixels.
    double Length(double n) const { return n * scale; }
};

// Zoom limits, as factors of the picture's pixels on screen.
inline constexpr double kMaxZoom = 16.0;
inline constexpr double kZoomStep = 1.25;
// The smallest zoom is the fitted one divided by this.
inline constexpr double kMinZoomBelowFit = 8.0;

// Where a picture of w x h pixels stands at 1:1, with the whole-pixel offset
// its source gives it (still pictures and films centre differently).
enum class PictureKind { Still, Film };

// The scale of "fit": 1 for a picture that fits the client area, otherwise
// the largest that shows it whole.
double FitScale(int w, int h, const Rect& client);
// The transform of a picture just opened or a window resized without a
// chosen zoom: 1:1 at the source's own offset when it fits, otherwise scaled
// down to fit and centred.
ViewTransform FitTransform(int w, int h, const Rect& client, PictureKind kind);
// The transform at 1:1 ("Tamaño real"), centred as the source centres it and
// then held like a pan.
ViewTransform ActualSizeTransform(int w, int h, const Rect& client, PictureKind kind);
// `t` zoomed to `scale` (held within the limits) keeping the picture point
// under client point `about` where it is, then held like a pan.
ViewTransform ZoomAbout(const ViewTransform& t, double scale, double aboutX, double aboutY, int w,
                        int h, const Rect& client, PictureKind kind);
// `t` moved by (dx, dy) client pixels, then held: along an axis where the
// picture is larger than the client area it still covers it; along one where
// it is smaller it stays centred.
ViewTransform PanBy(const ViewTransform& t, double dx, double dy, int w, int h, const Rect& client,
                    PictureKind kind);
// The zoom limits for a picture of w x h in `client`.
double MinZoom(int w, int h, const Rect& client);
