// A view on the scripted platform, with a paint that records its drawing.
// Any message box a test does not announce with ExpectMessage fails it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "headless/recording_canvas.h"
#include "headless/scripted_platform.h"
#include "view/view.h"

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.onUnexpectedMessage = [](const std::string& text) {
            ADD_FAILURE() << "unexpected message box: " << text;
        };
        view = std::make_unique<CVorView>(platform);
    }
    void TearDown() override {
        view.reset();
        EXPECT_EQ(platform.PendingExpectedMessages(), 0u) << "an expected message was not shown";
    }

    // Paints whatever is pending, as the window would after a handler.
    RecordingCanvas Paint() {
        platform.TakeInvalidation();
        RecordingCanvas canvas;
        view->OnDraw(canvas);
        return canvas;
    }
    void Click(int x, int y) {
        view->OnLButtonDown(0, Point{x, y});
        view->OnLButtonUp(0, Point{x, y});
    }
    void ClickAndPaint(int x, int y) {
        Click(x, y);
        Paint();
    }

    ScriptedPlatform platform;
    std::unique_ptr<CVorView> view;
};

inline Rect Box(Point p, int r) {
    return Rect{p.x - r, p.y - r, p.x + r, p.y + r};
}
