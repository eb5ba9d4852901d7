/*
 * Merges invalidated rectangles into one area with running bounds, then hands it whole to a paint
 * callback.
 */
#include "view/repaint_queue.h"

#include <algorithm>
#include <utility>

void RepaintQueue::Add(const Rect& r, bool erase) {
    // The first rectangle replaces the bounds, so the empty area's default ones never enter the
    // union.
    if (m_area.rects.empty()) {
        m_area.bounds = r;
        m_area.erase = erase;
    } else {
        Rect& b = m_area.bounds;
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
        m_area.erase = m_area.erase || erase;
    }
    m_area.rects.push_back(r);
}

RepaintArea RepaintQueue::Take() {
    return std::exchange(m_area, RepaintArea{});
}

bool RepaintQueue::PaintPending(const std::function<void(const RepaintArea&)>& paint) {
    // Take empties the queue before paint runs, so rectangles added while painting survive for the
    // next pass.
    for (int pass = 0; pass < kMaxPasses && Pending(); ++pass)
        paint(Take());
    return !Pending();
}
