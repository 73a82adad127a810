// The recycling list: which rows exist while it scrolls, how drags, flings, bounces, taps and
// the wheel move it. Renderer off; touches go through the engine's input queue.
#include "_common/widgets/ListViewEx.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"
#include <algorithm>
#include <map>
#include <vector>

using namespace qx;

namespace {

// Rows of a fixed height, or of heights cycling through a pattern.
class Rows : public ListViewExDataSource, public ListViewExDelegate {
public:
    int count = 200;
    std::vector<float> heights{100};
    int created = 0;
    std::map<int, int> asked; // index -> times the list asked for it
    std::vector<int> touched;

    int numberOfCellsInTableView(ListViewEx*) override { return count; }
    Size cellSizeForTable(ListViewEx* view) override { return Size(view->getContentSize().width, heights[0]); }
    Size tableCellSizeForIndex(ListViewEx* view, int idx) override {
        return Size(view->getContentSize().width, heights[std::size_t(idx) % heights.size()]);
    }
    ListViewExCell* tableCellAtIndex(ListViewEx* view, int idx) override {
        ++asked[idx];
        ListViewExCell* cell = view->dequeueCell();
        if (!cell) {
            cell = ListViewExCell::create();
            ++created;
        }
        return cell;
    }
    void tableCellTouched(ListViewEx*, ListViewExCell* cell) override { touched.push_back(cell->getIdx()); }
};

class ListView : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Engine::getInstance()->runWithScene(scene);
        step();
    }
    ListViewEx* makeList(Size size = Size(640, 600), Vec2 at = Vec2(0, 200)) {
        ListViewEx* list = ListViewEx::create(&rows, size);
        list->setDelegate(&rows);
        list->setPosition(at);
        scene->addChild(list);
        return list;
    }
    // The rows that intersect the view, from the list's own geometry.
    static std::vector<int> expectedVisible(ListViewEx* list) {
        std::vector<int> out;
        const float top = list->getScrollOffset(), bottom = top + list->getContentSize().height;
        for (int i = 0; i < list->numberOfCells(); ++i) {
            const float rowTop = list->rowTop(i);
            const float rowBottom = i + 1 < list->numberOfCells()
                                        ? list->rowTop(i + 1)
                                        : list->getContentHeight() - list->getTrailingMargin();
            if (rowTop < bottom && rowBottom > top) out.push_back(i);
        }
        return out;
    }
    static std::vector<int> shown(ListViewEx* list) {
        std::vector<int> out;
        for (ListViewExCell* c : list->visibleCells())
            out.push_back(c->getIdx());
        return out;
    }
    void touch(int phase, Vec2 design) {
        Engine* e = Engine::getInstance();
        const Vec2 w = e->getView()->designToWindow(design);
        if (phase == 0) e->queueTouchBegan(1, w);
        if (phase == 1) e->queueTouchMoved(1, w);
        if (phase == 2) e->queueTouchEnded(1, w);
        step();
    }
    // A drag from `from` by dy points in `moves` frames, then released.
    void drag(Vec2 from, float dy, int moves) {
        touch(0, from);
        for (int i = 1; i <= moves; ++i)
            touch(1, from + Vec2(0, dy * float(i) / float(moves)));
        touch(2, from + Vec2(0, dy));
    }
    // Runs frames until the list stops (at most ten seconds); false when it never does.
    bool settle(ListViewEx* list, float* lowest = nullptr, float* highest = nullptr) {
        for (int i = 0; i < 600; ++i) {
            if (lowest) *lowest = std::min(*lowest, list->getScrollOffset());
            if (highest) *highest = std::max(*highest, list->getScrollOffset());
            if (!list->isScrolling()) return true;
            step();
        }
        return false;
    }

    Scene* scene = nullptr;
    Rows rows;
};

// Scrolling through the whole list in steps: the rows in view are always exactly those the
// geometry says, every index is asked for exactly once, and no more rows are ever made than
// fit in the view plus the pool.
TEST_F(ListView, RecyclesRowsWhileScrollingThroughTwoHundred) {
    struct Case {
        std::vector<float> heights;
        int pool;
        float step;
        float leading, trailing;
    };
    const Case cases[] = {
        {{100}, 4, 37, 0, 0},
        {{100}, 0, 250, 110, 120},
        {{60, 150, 90}, 2, 53, 30, 0},
        {{100}, 4, 1300, 0, 0}, // a jump of two views at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heights " << c.heights.size() << ", pool " << c.pool << ", step "
                                        << c.step);
        rows = Rows();
        rows.heights = c.heights;
        ListViewEx* list = makeList();
        list->setRecyclePoolSize(c.pool);
        list->setLeadingMargin(c.leading);
        list->setTrailingMargin(c.trailing);
        list->reloadData();
        const float minRow = *std::min_element(c.heights.begin(), c.heights.end());
        const int maxVisible = int(std::ceil(600 / minRow)) + 1;
        for (float offset = 0;; offset += c.step) {
            list->setScrollOffset(offset);
            ASSERT_EQ(shown(list), expectedVisible(list)) << "at offset " << list->getScrollOffset();
            EXPECT_LE(list->recyclePoolCount(), std::size_t(c.pool));
            if (list->getScrollOffset() >= list->getMaxScrollOffset()) break;
        }
        EXPECT_LE(rows.created, maxVisible + c.pool);
        // Steps shorter than the view pass every row; a longer jump skips some, never
        // asking for one twice.
        if (c.step < 600) {
            EXPECT_EQ(rows.asked.size(), 200u);
        }
        for (auto [idx, times] : rows.asked)
            EXPECT_EQ(times, 1) << "row " << idx;
        // Rows out of view are no longer in the content.
        EXPECT_EQ(list->getContainer()->getChildrenCount(), list->visibleCells().size());
        list->removeFromParent();
    }
}

TEST_F(ListView, MarginsFrameTheRowsAndReloadKeepsTheOffsetInBounds) {
    rows.count = 3;
    rows.heights = {150};
    ListViewEx* list = makeList(Size(640, 300));
    list->setLeadingMargin(110);
    list->setTrailingMargin(120);
    list->reloadData();
    EXPECT_EQ(list->getContentHeight(), 110 + 450 + 120);
    EXPECT_EQ(list->rowTop(0), 110);
    EXPECT_EQ(list->getMaxScrollOffset(), 680 - 300);
    // Row 0's top edge sits leading points below the view's top.
    ListViewExCell* first = list->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->convertToWorldSpace(Vec2(0, 150)).y, 200 + 300 - 110);

    list->setScrollOffset(1e6f);
    EXPECT_EQ(list->getScrollOffset(), 380);
    rows.count = 1;
    list->setTrailingMargin(0);
    list->reloadData();
    EXPECT_EQ(list->getScrollOffset(), 0) << "the content no longer fills the view";
    EXPECT_EQ(shown(list), std::vector<int>{0});
}

// After a release, whatever it was, the list comes to rest inside its bounds.
TEST_F(ListView, FlingsAndBouncesEndInsideTheBounds) {
    struct Case {
        const char* what;
        bool bounce;
        float startOffset; // -1: the end
        float dy;          // finger travel, points (up is positive: content moves up)
        int moves;         // frames the drag takes
        bool overshoots;   // the content must have gone past an end before resting
    };
    const Case cases[] = {
        {"fast flick towards the end", true, 18000, 500, 3, true},
        {"fast flick towards the top", true, 600, -500, 3, true},
        {"slow pull past the top", true, 0, -200, 20, true},
        {"slow pull past the end", true, -1, 250, 20, true},
        {"flick without bounce", false, 18000, 500, 3, false},
        {"pull without bounce", false, 0, -300, 10, false},
        {"flick in the middle", true, 9000, 400, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rows = Rows();
        ListViewEx* list = makeList();
        list->setBounceable(c.bounce);
        list->reloadData();
        const float maxOffset = list->getMaxScrollOffset();
        list->setScrollOffset(c.startOffset < 0 ? maxOffset : c.startOffset);
        const float before = list->getScrollOffset();
        float lowest = before, highest = before;
        touch(0, Vec2(320, 500));
        for (int i = 1; i <= c.moves; ++i) {
            touch(1, Vec2(320, 500 + c.dy * float(i) / float(c.moves)));
            lowest = std::min(lowest, list->getScrollOffset());
            highest = std::max(highest, list->getScrollOffset());
        }
        touch(2, Vec2(320, 500 + c.dy));
        ASSERT_TRUE(settle(list, &lowest, &highest)) << "still moving after ten seconds";
        EXPECT_GE(list->getScrollOffset(), 0);
        EXPECT_LE(list->getScrollOffset(), maxOffset);
        EXPECT_EQ(shown(list), expectedVisible(list));
        if (c.overshoots)
            EXPECT_TRUE(lowest < 0 || highest > maxOffset) << "never went past an end";
        else
            EXPECT_TRUE(lowest >= 0 && highest <= maxOffset) << "went past an end";
        if (!c.bounce) {
            EXPECT_TRUE(lowest >= 0 && highest <= maxOffset);
        }
        // A fling carries the content further than the finger moved.
        if (c.moves <= 4) {
            EXPECT_GT(std::abs(list->getScrollOffset() - before), std::abs(c.dy) - 1);
        }
        list->removeFromParent();
    }
}

// A tap names its row; a touch that moved past the slop scrolls and names none; a touch that
// stops a moving list only stops it.
TEST_F(ListView, OnlyATouchThatStaysWithinTheSlopTapsARow) {
    ListViewEx* list = makeList(); // view from y 200 to 800; rows of 100 from the top
    list->reloadData();
    // y 750 lies in row 0 (800 - 100 .. 800), y 420 in row 3.
    struct Case {
        const char* what;
        Vec2 at;
        float moveBy;
        std::vector<int> touched;
        bool scrolled;
    };
    const Case cases[] = {
        {"still", Vec2(320, 750), 0, {0}, false},
        {"a wobble inside the slop", Vec2(320, 420), ListViewEx::kTapSlop - 2, {3}, false},
        {"a drag", Vec2(320, 420), ListViewEx::kTapSlop + 30, {}, true},
        {"a drag that comes back", Vec2(320, 420), -1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->setScrollOffset(0);
        rows.touched.clear();
        touch(0, c.at);
        if (c.moveBy > 0) {
            touch(1, c.at + Vec2(0, c.moveBy));
        } else if (c.moveBy < 0) {
            touch(1, c.at + Vec2(0, 40));
            touch(1, c.at);
        }
        touch(2, c.at + Vec2(0, c.moveBy > 0 ? c.moveBy : 0));
        settle(list);
        EXPECT_EQ(rows.touched, c.touched);
        EXPECT_EQ(list->getScrollOffset() > 0, c.scrolled);
    }

    rows.touched.clear();
    drag(Vec2(320, 300), 400, 2); // a fling
    ASSERT_TRUE(list->isScrolling());
    touch(0, Vec2(320, 500));
    EXPECT_FALSE(list->isScrolling()) << "the touch stops the fling";
    touch(2, Vec2(320, 500));
    EXPECT_TRUE(rows.touched.empty());

    // Outside the view nothing is claimed, and a hidden list takes no touches.
    touch(0, Vec2(320, 100));
    touch(2, Vec2(320, 100));
    list->setVisible(false);
    touch(0, Vec2(320, 750));
    touch(2, Vec2(320, 750));
    EXPECT_TRUE(rows.touched.empty());
}

TEST_F(ListView, TheWheelScrollsByNotchesWithinTheBoundsWhereThePointerIs) {
    ListViewEx* list = makeList();
    list->reloadData();
    Engine* e = Engine::getInstance();
    auto wheel = [&](Vec2 at, float notches) {
        e->queueMouseScroll(e->getView()->designToWindow(at), notches);
        step();
        return list->getScrollOffset();
    };
    EXPECT_EQ(wheel(Vec2(320, 500), -2), 2 * ListViewEx::kWheelStep) << "towards the user: further down";
    EXPECT_EQ(wheel(Vec2(320, 500), 0.5f), 1.5f * ListViewEx::kWheelStep);
    EXPECT_EQ(wheel(Vec2(320, 500), 10), 0) << "stops at the top";
    EXPECT_EQ(wheel(Vec2(320, 900), -3), 0) << "the pointer is outside the view";
    EXPECT_EQ(wheel(Vec2(320, 500), -1e5f), list->getMaxScrollOffset());
}

} // namespace
