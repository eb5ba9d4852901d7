// A view on the strict test platform, with a paint that records its drawing.
// Any message box a test does not announce with ExpectMessage fails it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "headless/recording_canvas.h"
#include "support/test_platform.h"
#include "view/view.h"

class ViewTest : public ::testing::Test {
protected:
    // The window appears: its first paint is pending.
    void SetUp() override {
        view = std::make_unique<CVorView>(platform);
        platform.InvalidateAll(true);
    }
    void TearDown() override {
        if (view) {
            EXPECT_EQ(view->m_follow.Refused(), 0) << "points of Seguir outside their tables";
        }
        view.reset();
        platform.CheckScriptUsed();
    }

    // Paints what is pending, as the window does after a handler: nothing
    // when nothing was invalidated. The canvas holds every pass.
    RecordingCanvas Paint() {
        RecordingCanvas canvas;
        if (!platform.repaint.PaintPending([&](const RepaintArea&) { view->OnDraw(canvas); }))
            ADD_FAILURE() << "the paint kept asking for another paint";
        return canvas;
    }
    // The whole view invalidated, then painted: for a state a test set by hand.
    RecordingCanvas PaintWhole() {
        platform.InvalidateAll(true);
        return Paint();
    }
    void Click(int x, int y) {
        view->OnLButtonDown(0, Point{x, y});
        view->OnLButtonUp(0, Point{x, y});
    }
    void ClickAndPaint(int x, int y) {
        Click(x, y);
        Paint();
    }

    TestPlatform platform;
    std::unique_ptr<CVorView> view;
};

inline Rect Box(Point p, int r) {
    return Rect{p.x - r, p.y - r, p.x + r, p.y + r};
}
