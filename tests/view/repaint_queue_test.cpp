// The repaint queue both shells and the view tests paint from.
#include <gtest/gtest.h>

#include <vector>

#include "view/repaint_queue.h"

namespace {

// Bounds are the union of what was added: {0,0,4,4} and {100,50,104,54} give {0,0,104,54}. One
// rectangle asking for erase makes the whole area erase.
TEST(RepaintQueue, KeepsEachRectangleTheirBoundsAndAnyErase) {
    struct Case {
        const char* name;
        std::vector<std::pair<Rect, bool>> added;
        Rect bounds;
        bool erase;
    };
    const Case cases[] = {
        {"one", {{{48, 58, 52, 62}, true}}, {48, 58, 52, 62}, true},
        {"no erase", {{{0, 0, 10, 10}, false}}, {0, 0, 10, 10}, false},
        {"two apart", {{{0, 0, 4, 4}, false}, {{100, 50, 104, 54}, true}}, {0, 0, 104, 54}, true},
        {"inside",
         {{{-5, -5, 500, 400}, false}, {{10, 10, 14, 14}, false}},
         {-5, -5, 500, 400},
         false},
    };
    for (const Case& c : cases) {
        RepaintQueue q;
        EXPECT_FALSE(q.Pending());
        for (const auto& [r, erase] : c.added)
            q.Add(r, erase);
        ASSERT_TRUE(q.Pending()) << c.name;
        const RepaintArea area = q.Take();
        EXPECT_EQ(area.bounds, c.bounds) << c.name;
        EXPECT_EQ(area.erase, c.erase) << c.name;
        // Rectangles stay separate and in the order added, even one lying inside another. The
        // assert guards the indexing below.
        ASSERT_EQ(area.rects.size(), c.added.size()) << c.name;
        for (std::size_t i = 0; i < c.added.size(); ++i)
            EXPECT_EQ(area.rects[i], c.added[i].first) << c.name;
        EXPECT_FALSE(q.Pending()) << c.name;
        EXPECT_TRUE(q.Take().rects.empty()) << c.name;
    }
}

// A paint may ask for one more; one that always asks again is a loop: the
// queue says so and keeps what was asked for last.
TEST(RepaintQueue, PaintsWhatPaintsAskForAndReportsALoop) {
    struct Case {
        int asksAgain;  // how many passes ask for another paint
        int passes;
        bool settled;
    };
    // The first paint counts as a pass, so n further requests take n + 1 passes. The cases sit on
    // both sides of the limit: kMaxPasses - 1 requests just fit, one more does not.
    for (const Case& c : {Case{0, 1, true}, Case{1, 2, true},
                          Case{RepaintQueue::kMaxPasses - 1, RepaintQueue::kMaxPasses, true},
                          Case{RepaintQueue::kMaxPasses, RepaintQueue::kMaxPasses, false},
                          Case{1000, RepaintQueue::kMaxPasses, false}}) {
        RepaintQueue q;
        q.Add(Rect{0, 0, 4, 4}, false);
        int passes = 0;
        const bool settled = q.PaintPending([&](const RepaintArea& area) {
            // A rectangle left over from the pass before would make this 2.
            EXPECT_EQ(area.rects.size(), 1u);
            // Compares the count before this pass: with asksAgain 1, pass 0 asks again and pass 1
            // does not.
            if (passes++ < c.asksAgain)
                q.Add(Rect{passes, 0, passes + 4, 4}, true);
        });
        EXPECT_EQ(passes, c.passes) << c.asksAgain;
        EXPECT_EQ(settled, c.settled) << c.asksAgain;
        EXPECT_EQ(q.Pending(), !c.settled) << c.asksAgain;
    }
    // With nothing queued the painter is not called, and that counts as settled.
    RepaintQueue idle;
    int passes = 0;
    EXPECT_TRUE(idle.PaintPending([&](const RepaintArea&) { ++passes; }));
    EXPECT_EQ(passes, 0);
}

}  // namespace
