// The picture as the view shows it: its part inside the client area, at the
// scale of the view transform, in the drawing layout (bottom-up rows of blue,
// green, red). It is made once per change of picture, transform or client
// size and then drawn by every paint as a plain copy, so a paint costs what a
// paint at 1:1 costs whatever the zoom.
//
// Above 2x every picture pixel becomes a block of screen pixels (nearest
// neighbour: the user sees which pixel a click takes); below 1x each screen
// pixel is the mean of the picture pixels it covers; in between, nearest
// neighbour too. At 1:1 on whole pixels the picture's own rows are drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry.h"
#include "image/canvas.h"
#include "image/picture_scaler.h"
#include "view/view_transform.h"

class ScaledPicture {
public:
    // Draws `picture` through `t` into `client` on `canvas`. `ready`, when
    // given, is `picture` already scaled to Placement(t, client) by the
    // same scaler code elsewhere (a film's read-ahead): drawn as it is.
    void Draw(Canvas& canvas, const PictureRows& picture, const ViewTransform& t,
              const Rect& client, const ScaledPart* ready = nullptr);
    // Whether a picture drawn through `t` is scaled at all (otherwise its
    // own rows are drawn).
    static bool Scales(const ViewTransform& t);
    // Forgets the scaled pixels (the next Draw makes them again).
    void Release();
    // Times the scaled pixels were made (tests and benchmarks).
    int Builds() const { return m_builds; }

    // The scaled part of `picture` inside `client`: its client rectangle and
    // its rows (bottom-up, `stride` bytes). Empty when nothing shows.
    using Part = ScaledPart;
    static void Build(const PictureRows& picture, const ViewTransform& t, const Rect& client,
                      Part& part);
    static PicturePlacement Placement(const ViewTransform& t, const Rect& client) {
        return PicturePlacement{t.scale, t.x, t.y, client};
    }

private:
    struct Key {
        const std::uint8_t* bits = nullptr;
        int width = 0, height = 0, stride = 0;
        std::uint64_t version = 0;
        ViewTransform t{};
        Rect client{};
        friend bool operator==(const Key&, const Key&) = default;
    };
    Key m_key{};
    bool m_valid = false;
    Part m_part;
    int m_builds = 0;
    PictureScaler m_scaler;
};
