// What the handlers asked to repaint and is not painted yet: the rectangles
// invalidated, their bounds and whether any asked for the background to be
// erased. Each shell keeps one and paints from it right after every handler;
// a paint may ask for more, which the next pass paints.
#pragma once

#include <functional>
#include <vector>

#include "base/geometry.h"

struct RepaintArea {
    // As invalidated, in order; right and bottom edges belong to the
    // rectangle (a point repaint is the 5 x 5 square BoxAround(p, 2)).
    std::vector<Rect> rects;
    Rect bounds{};
    bool erase = false;
};

class RepaintQueue {
public:
    // Passes of PaintPending before a paint that keeps asking for another
    // one counts as a loop.
    static constexpr int kMaxPasses = 4;

    void Add(const Rect& r, bool erase);
    bool Pending() const { return !m_area.rects.empty(); }
    const RepaintArea& Area() const { return m_area; }
    // The pending area; nothing is pending after it.
    RepaintArea Take();

    // Runs `paint` on the pending area until nothing is pending. Returns
    // false when something is still pending after kMaxPasses passes (a
    // repaint loop, for the caller to report); that stays pending.
    bool PaintPending(const std::function<void(const RepaintArea&)>& paint);

private:
    RepaintArea m_area;
};
