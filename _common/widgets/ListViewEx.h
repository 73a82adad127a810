#pragma once
// A recycling vertical list: rows from a data source, stacked from the top, scrolled by
// dragging (with fling and deceleration, and a bounce at both ends when bounce is on) and by
// the mouse wheel.
//
// Only the rows that intersect the view exist in it; a row that scrolls out goes to a recycle
// pool of at most getRecyclePoolSize() rows (the rest are released), from which the data
// source takes rows again with dequeueCell(). A touch that ends where it began (within
// kTapSlop points) on a row tells the delegate; a touch that moved further scrolls instead.
//
// Geometry: the view has a size (content size, anchor (0, 0)); its content node is as wide
// as the view and as tall as leading margin + rows + trailing margin. The scroll offset runs
// from 0 (content top at the view top) to getMaxScrollOffset(). Screens may add their own
// nodes to the content node (a title that scrolls with the rows); the list leaves them alone.
// Main thread only.
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include <vector>

namespace qx {
class EventListenerMouse;
class EventListenerTouchOneByOne;
class Touch;
} // namespace qx
class ListViewEx;

// A row of the list. idx is the index the row shows now (-1 while in the recycle pool).
class ListViewExCell : public qx::Node {
public:
    static ListViewExCell* create() { return createWith<ListViewExCell>(); }
    int getIdx() const { return _idx; }

protected:
    ListViewExCell() = default;
    bool init() override;

private:
    friend class ListViewEx;
    int _idx = -1;
};

class ListViewExDataSource {
public:
    virtual ~ListViewExDataSource() = default;
    virtual int numberOfCellsInTableView(ListViewEx* view) = 0;
    // The size of every row, unless tableCellSizeForIndex says otherwise. Only the height
    // counts; rows are as wide as the view.
    virtual qx::Size cellSizeForTable(ListViewEx* view) = 0;
    virtual qx::Size tableCellSizeForIndex(ListViewEx* view, int idx) { return cellSizeForTable(view); }
    // The row for idx: view->dequeueCell() filled anew, or a new row. Null leaves a gap.
    virtual ListViewExCell* tableCellAtIndex(ListViewEx* view, int idx) = 0;
};

class ListViewExDelegate {
public:
    virtual ~ListViewExDelegate() = default;
    virtual void tableCellTouched(ListViewEx* view, ListViewExCell* cell) = 0;
    // The same tap with the point where the touch ended, in the row's own coordinates (for
    // rows that hold several targets). By default it calls tableCellTouched.
    virtual void tableCellTouchedAt(ListViewEx* view, ListViewExCell* cell, const qx::Vec2& pointInCell) {
        tableCellTouched(view, cell);
    }
    // After every change of the scroll offset.
    virtual void scrollViewDidScroll(ListViewEx* view) {}
};

class ListViewEx : public qx::Node {
public:
    // How far (points) a touch may move and still be a tap.
    static constexpr float kTapSlop = 12;
    // Points one wheel notch scrolls.
    static constexpr float kWheelStep = 90;

    // Neither source nor delegate is retained: they must outlive the list (usually the list
    // is the child of the screen that is both). Call reloadData once they are ready.
    static ListViewEx* create(ListViewExDataSource* source, const qx::Size& viewSize);
    void setDataSource(ListViewExDataSource* source) { _source = source; }
    void setDelegate(ListViewExDelegate* delegate) { _delegate = delegate; }

    // Space above the first row and below the last (points, >= 0). Take effect at reloadData.
    void setLeadingMargin(float points) { _leading = points > 0 ? points : 0; }
    void setTrailingMargin(float points) { _trailing = points > 0 ? points : 0; }
    float getLeadingMargin() const { return _leading; }
    float getTrailingMargin() const { return _trailing; }
    // Bounce: drags may pull past either end (with resistance) and the list springs back;
    // without it the content stops at the ends. On by default.
    void setBounceable(bool bounce) { _bounce = bounce; }
    bool isBounceable() const { return _bounce; }
    void setTouchEnabled(bool enabled);
    // Rows kept for reuse beyond the visible ones (default 4).
    void setRecyclePoolSize(int rows) { _poolSize = rows > 0 ? rows : 0; }
    int getRecyclePoolSize() const { return _poolSize; }

    // Asks the data source again for the count, the sizes and the visible rows (the shown
    // rows go through the recycle pool). The offset is kept, within the new bounds.
    void reloadData();
    // A row from the recycle pool, or null (then the data source makes one).
    ListViewExCell* dequeueCell();
    // The row shown for idx, or null when it is not in view.
    ListViewExCell* cellAtIndex(int idx) const;
    // The rows in view, from the top.
    std::vector<ListViewExCell*> visibleCells() const;
    std::size_t recyclePoolCount() const { return _pool.size(); }
    int numberOfCells() const { return int(_rowTops.empty() ? 0 : _rowTops.size() - 1); }

    qx::Node* getContainer() const { return _container; }
    // leading + rows + trailing.
    float getContentHeight() const { return _contentHeight; }
    float getScrollOffset() const { return _offset; }
    float getMaxScrollOffset() const;
    // Stops any motion and shows the content at offset (kept within the bounds).
    void setScrollOffset(float offset);
    void scrollToTop() { setScrollOffset(0); }
    // A row's top edge in content-from-top points (leading margin included).
    float rowTop(int idx) const;
    // Dragging, flinging or springing back.
    bool isScrolling() const { return _dragging || _moving; }

    void setContentSize(const qx::Size& size) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    ListViewEx() = default;
    ~ListViewEx() override;
    using qx::Node::init;
    bool init(ListViewExDataSource* source, const qx::Size& viewSize);

private:
    bool containsWorldPoint(const qx::Vec2& world) const;
    bool isShown() const;
    void applyOffset(float offset);
    void layoutCells();
    void recycle(ListViewExCell* cell);
    ListViewExCell* cellAtContentPoint(const qx::Vec2& point) const;
    void startMotion();
    void stopMotion();
    // The offset a drag moving by delta points reaches (resistance beyond the ends).
    float draggedOffset(float delta) const;
    void onTouchMoved(qx::Touch* touch);
    void onTouchEnded(qx::Touch* touch);

    ListViewExDataSource* _source = nullptr; // not owned
    ListViewExDelegate* _delegate = nullptr; // not owned
    qx::Node* _container = nullptr;          // a child
    qx::EventListenerTouchOneByOne* _touchListener = nullptr;
    qx::EventListenerMouse* _wheelListener = nullptr;
    std::vector<float> _rowTops;                   // n + 1 entries: row i spans [_rowTops[i], _rowTops[i + 1])
    std::vector<ListViewExCell*> _cells;           // in view, children of the container
    std::vector<qx::RefPtr<ListViewExCell>> _pool; // detached
    float _leading = 0, _trailing = 0, _contentHeight = 0;
    float _offset = 0;
    int _poolSize = 4;
    bool _bounce = true, _touchEnabled = true;

    // The touch being followed.
    bool _tracking = false, _dragging = false, _tapAllowed = false;
    qx::Vec2 _touchStart;
    float _offsetAtStart = 0;
    struct Sample {
        double time;
        float y;
    };
    std::vector<Sample> _samples;
    // Fling and spring-back.
    bool _moving = false;
    float _velocity = 0; // offset points per second
};
