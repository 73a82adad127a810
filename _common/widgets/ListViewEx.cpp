/*
 * Scrolls a vertical list of rows while keeping cells just for the rows in view. reloadData asks
 * the data source for the row heights and stores the row edges; applyOffset then moves the
 * container, and layoutCells recycles cells that left the view and fetches those that entered it.
 * Touches set the offset through draggedOffset, and after a release update carries on with a fling
 * or a spring back to the end. The offset counts downwards from the content's top, whereas node
 * coordinates run upwards, so positions are converted with the content height. The row edges stay
 * as they are until the next reloadData, which must therefore follow a change in the data.
 */
#include "_common/widgets/ListViewEx.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include <algorithm>
#include <cmath>

using namespace qx;

namespace {
// A drag beyond an end moves the content by this share of the finger's travel.
constexpr float kOverDragResistance = 0.5f;
// Fling: the velocity decays by e^(-kFriction t), about a phone's normal deceleration.
constexpr float kFriction = 2.2f;
constexpr float kMaxFlingSpeed = 6000; // points per second
constexpr float kMinFlingSpeed = 60;   // slower releases just stop
// Below this speed update regards a fling as finished.
constexpr float kStopSpeed = 8;
// Beyond an end the content springs back, critically damped, in about 0.3 s.
constexpr float kSpring = 16;
constexpr float kSpringRest = 0.5f; // points from the end that count as there
// Only the finger's last moments tell its speed at release.
constexpr double kVelocityWindow = 0.1;
// Long frames are split into steps of this length because the spring is integrated numerically.
// Its damping factor 2 * kSpring * h is about 0.27 here; a single step of 0.2 s would make it 6.4,
// and the content would swing ever further out.
constexpr float kMaxSubStep = 1.f / 120;
} // namespace

// With the anchor at the lower left corner, layoutCells can place a cell by its bottom edge.
bool ListViewExCell::init() {
    setAnchorPoint(Vec2(0, 0));
    setCascadeOpacityEnabled(true);
    return true;
}

ListViewEx* ListViewEx::create(ListViewExDataSource* source, const Size& viewSize) {
    return createWith<ListViewEx>(source, viewSize);
}

ListViewEx::~ListViewEx() = default;

// The container has to exist before setContentSize runs, since that call passes the size on to it
// and lays out the rows.
bool ListViewEx::init(ListViewExDataSource* source, const Size& viewSize) {
    _source = source;
    setAnchorPoint(Vec2(0, 0));
    setCascadeOpacityEnabled(true);
    _container = Node::create();
    _container->setAnchorPoint(Vec2(0, 0));
    _container->setCascadeOpacityEnabled(true);
    addChild(_container);
    setContentSize(viewSize);
    return true;
}

void ListViewEx::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // Before init has made the container, only the node's own size can be set.
    if (!_container) return;
    _container->setContentSize(Size(size.width, _contentHeight));
    // Needed even when the offset stays the same: the container's position and the set of visible
    // rows both depend on the view's height.
    applyOffset(std::clamp(_offset, 0.f, getMaxScrollOffset()));
}

// Switching off in the middle of a drag drops the touch. Its release will no longer be handled, so
// content pulled past an end is sent back from here.
void ListViewEx::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    if (!enabled) {
        _tracking = _dragging = false;
        if (_offset < 0 || _offset > getMaxScrollOffset()) startMotion();
    }
}

// 0 when the content is shorter than the view; such a list rests at its top.
float ListViewEx::getMaxScrollOffset() const { return std::max(0.f, _contentHeight - getContentSize().height); }

float ListViewEx::rowTop(int idx) const {
    if (idx < 0 || idx >= numberOfCells()) return 0;
    return _rowTops[std::size_t(idx)];
}

void ListViewEx::reloadData() {
    stopMotion();
    // Every shown row goes to the pool for this pass, so that the new rows reuse them all;
    // the pool is trimmed to its size once the new rows are in.
    while (!_cells.empty())
        recycle(_cells.back());
    // _rowTops gets one entry more than there are rows, so row i spans entries i to i + 1. With
    // leading 10, heights 50 and 30 and trailing 5 it holds 10, 60, 90, and the content height is
    // 95. Negative heights count as 0, which keeps the entries sorted for the binary searches.
    _rowTops.clear();
    const int count = _source ? std::max(0, _source->numberOfCellsInTableView(this)) : 0;
    _rowTops.reserve(std::size_t(count) + 1);
    float y = _leading;
    _rowTops.push_back(y);
    for (int i = 0; i < count; ++i) {
        y += std::max(0.f, _source->tableCellSizeForIndex(this, i).height);
        _rowTops.push_back(y);
    }
    _contentHeight = y + _trailing;
    _container->setContentSize(Size(getContentSize().width, _contentHeight));
    // Keeps the scroll position across a reload as far as the new content height allows.
    applyOffset(std::clamp(_offset, 0.f, getMaxScrollOffset()));
}

// The cell leaves the pool here, so a second call cannot hand out the same one. It still has _idx
// -1 from recycle, which layoutCells requires of a cell it is to place.
ListViewExCell* ListViewEx::dequeueCell() {
    if (_pool.empty()) return nullptr;
    RefPtr<ListViewExCell> cell = _pool.back();
    _pool.pop_back();
    // The caller adds it to nothing: layoutCells does. Autoreleased so that a row the data
    // source drops is not leaked.
    cell->retain();
    // Balances the retain above later, so the cell outlives the local RefPtr and the returned
    // pointer is still valid for the caller.
    cell->autorelease();
    return cell.get();
}

// Finds cells of rows in view; other rows give null, even when they exist.
ListViewExCell* ListViewEx::cellAtIndex(int idx) const {
    for (ListViewExCell* cell : _cells)
        if (cell->_idx == idx) return cell;
    return nullptr;
}

// The vector is a copy, but its pointers hold no reference: a later scroll or reload may recycle
// these cells, and trimming the pool may release them.
std::vector<ListViewExCell*> ListViewEx::visibleCells() const { return _cells; }

// Ends a running fling or spring first; otherwise the next update would move on from the new
// offset.
void ListViewEx::setScrollOffset(float offset) {
    stopMotion();
    applyOffset(std::clamp(offset, 0.f, getMaxScrollOffset()));
}

void ListViewEx::applyOffset(float offset) {
    _offset = offset;
    // At offset 0 the content's top edge meets the view's top. With a view of 300 and content of
    // 1000 that is y = -700; offset 100 gives -600, which moves the content up by 100.
    _container->setPosition(0, getContentSize().height - _contentHeight + offset);
    layoutCells();
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ListViewEx::recycle(ListViewExCell* cell) {
    // _cells holds plain pointers, so the parent's reference may be the last one. This one carries
    // the cell from the container to the pool.
    RefPtr<ListViewExCell> keep(cell);
    std::erase(_cells, cell);
    cell->_idx = -1;
    cell->removeFromParentAndCleanup(true);
    _pool.push_back(keep);
}

void ListViewEx::layoutCells() {
    const int count = numberOfCells();
    const float top = _offset, bottom = _offset + getContentSize().height;
    // A row that merely touches the view's top or bottom edge is not in view.
    auto inView = [&](int idx) {
        return idx >= 0 && idx < count && _rowTops[std::size_t(idx)] < bottom && _rowTops[std::size_t(idx) + 1] > top;
    };
    // Runs backwards because recycle erases from _cells, which shifts just the entries already
    // visited.
    for (std::size_t i = _cells.size(); i-- > 0;)
        if (!inView(_cells[i]->_idx)) recycle(_cells[i]);

    if (count > 0 && _source) {
        // The first row whose bottom lies below the view's top.
        auto first = std::upper_bound(_rowTops.begin() + 1, _rowTops.end(), top);
        // The search covers the bottoms, so the entry before the one found is the row's top. With
        // edges 10, 60, 90 and top 60 it finds 90 at position 2, hence row 1. If no bottom lies
        // below the top, idx equals count and the loop does not run.
        for (int idx = int(first - _rowTops.begin()) - 1; idx < count && _rowTops[std::size_t(idx)] < bottom; ++idx) {
            if (!inView(idx) || cellAtIndex(idx)) continue;
            ListViewExCell* cell = _source->tableCellAtIndex(this, idx);
            if (!cell || cell->_idx >= 0) continue; // none, or a row shown elsewhere already
            RefPtr<ListViewExCell> keep(cell);
            // A data source may return a cell that it kept itself and did not dequeue. It must
            // leave the pool, or it could be handed out again while shown.
            std::erase_if(_pool, [cell](const RefPtr<ListViewExCell>& p) { return p.get() == cell; });
            cell->_idx = idx;
            if (cell->getParent() != _container) {
                if (cell->getParent()) cell->removeFromParentAndCleanup(false);
                _container->addChild(cell);
            }
            cell->setAnchorPoint(Vec2(0, 0));
            // The row's bottom edge, turned into the container's upward y: with content height 95
            // and a bottom at 60 the cell sits at y 35.
            cell->setPosition(0, _contentHeight - _rowTops[std::size_t(idx) + 1]);
            // Keeps _cells in row order, although rows scrolled in at the top arrive after those
            // below them.
            auto at = std::upper_bound(_cells.begin(), _cells.end(), idx,
                                       [](int i, const ListViewExCell* c) { return i < c->_idx; });
            _cells.insert(at, cell);
        }
    }
    // Trimmed last, so that cells recycled at the start of this pass could be reused for the rows
    // fetched above.
    if (_pool.size() > std::size_t(_poolSize)) _pool.resize(std::size_t(_poolSize));
}

// A visible list under a hidden ancestor is not on screen and must not take touches or the wheel.
bool ListViewEx::isShown() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool ListViewEx::containsWorldPoint(const Vec2& world) const {
    const Vec2 p = convertToNodeSpace(world);
    const Size& s = getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

// point is in the container's coordinates. The leading and trailing space belongs to no row, and a
// point exactly on the edge between two rows belongs to the lower one.
ListViewExCell* ListViewEx::cellAtContentPoint(const Vec2& point) const {
    if (point.x < 0 || point.x > getContentSize().width) return nullptr;
    const float fromTop = _contentHeight - point.y;
    if (_rowTops.size() < 2 || fromTop < _rowTops.front() || fromTop >= _rowTops.back()) return nullptr;
    auto it = std::upper_bound(_rowTops.begin(), _rowTops.end(), fromTop);
    return cellAtIndex(int(it - _rowTops.begin()) - 1);
}

// delta is the finger's upward travel since the drag began, and moving up increases the offset.
// Working from the start offset, not the previous one, keeps the content in step with the finger
// when it goes past an end and comes back.
float ListViewEx::draggedOffset(float delta) const {
    const float maxOffset = getMaxScrollOffset();
    // The start offset as the finger would have it without resistance.
    float raw = _offsetAtStart;
    // A drag may begin on content that is already past an end. Offset -20 stands for -40 of finger
    // travel; with delta 10 that makes -30, shown as -15. Without this step the content would jump
    // as the drag starts.
    if (raw < 0)
        raw /= kOverDragResistance;
    else if (raw > maxOffset)
        raw = maxOffset + (raw - maxOffset) / kOverDragResistance;
    raw += delta;
    if (raw < 0) return _bounce ? raw * kOverDragResistance : 0;
    if (raw > maxOffset) return _bounce ? maxOffset + (raw - maxOffset) * kOverDragResistance : maxOffset;
    return raw;
}

void ListViewEx::startMotion() {
    _moving = true;
    scheduleUpdate();
}

// Also clears the velocity, so a caller that wants a fling has to set _velocity after this and
// before startMotion.
void ListViewEx::stopMotion() {
    _moving = false;
    _velocity = 0;
    unscheduleUpdate();
}

void ListViewEx::update(float dt) {
    if (!_moving) return;
    const float maxOffset = getMaxScrollOffset();
    float offset = _offset;
    for (float left = dt; left > 0; left -= kMaxSubStep) {
        const float h = std::min(left, kMaxSubStep);
        const float end = std::clamp(offset, 0.f, maxOffset);
        // Inside the range clamp returns the offset unchanged, so the exact comparison holds for
        // content past an end and for nothing else.
        if (offset != end) {
            // Past an end: a critically damped spring pulls the content back to it.
            _velocity += (-kSpring * kSpring * (offset - end) - 2 * kSpring * _velocity) * h;
            offset += _velocity * h;
            // Landing exactly on the end matters: the smallest remainder would keep this branch,
            // and with it the motion, going.
            if (std::abs(offset - end) < kSpringRest && std::abs(_velocity) < 10 * kStopSpeed) {
                offset = end;
                _velocity = 0;
            }
            continue;
        }
        // The travel of a fling is about its speed divided by kFriction: 2200 points per second
        // carry it nearly 1000 points.
        _velocity *= std::exp(-kFriction * h);
        offset += _velocity * h;
        // With bounce the offset may pass the end and keeps its velocity; the spring branch takes
        // over in the next step.
        if ((offset < 0 || offset > maxOffset) && !_bounce) {
            offset = std::clamp(offset, 0.f, maxOffset);
            _velocity = 0;
        }
    }
    // The range check is needed because the speed also passes through zero at the furthest point
    // of a bounce, where the content must still come back.
    const bool atRest = std::abs(_velocity) < kStopSpeed && offset >= 0 && offset <= maxOffset;
    applyOffset(offset);
    if (atRest) stopMotion();
}

void ListViewEx::onTouchMoved(Touch* touch) {
    if (!_tracking) return;
    const Vec2 at = touch->getLocation();
    if (!_dragging) {
        // Until the finger has moved further than kTapSlop the touch can still become a tap, and
        // the content stays put.
        if (at.distance(_touchStart) <= kTapSlop) return;
        // Scrolling starts from here, so the content does not jump by the slop.
        _dragging = true;
        _tapAllowed = false;
        _touchStart = at;
        _offsetAtStart = _offset;
    }
    const double now = Engine::getInstance()->getTotalTime();
    _samples.push_back({now, at.y});
    std::erase_if(_samples, [now](const Sample& s) { return now - s.time > kVelocityWindow; });
    applyOffset(draggedOffset(at.y - _touchStart.y));
}

void ListViewEx::onTouchEnded(Touch* touch) {
    if (!_tracking) return;
    _tracking = false;
    // Holds the list until this method returns, whatever the delegate does.
    RefPtr<ListViewEx> keep(this); // the delegate may close the screen holding the list
    if (_dragging) {
        _dragging = false;
        const double now = Engine::getInstance()->getTotalTime();
        _samples.push_back({now, touch->getLocation().y});
        // A finger that rested before lifting loses its old samples here. The one just added is
        // then left alone, and the list does not fling.
        std::erase_if(_samples, [now](const Sample& s) { return now - s.time > kVelocityWindow; });
        float velocity = 0;
        // Two samples at different times are needed, which also rules out a division by zero. From
        // y 100 to y 180 within 0.08 s gives 1000 points per second, positive like the growing
        // offset.
        if (_samples.size() >= 2 && _samples.back().time > _samples.front().time)
            velocity = float((_samples.back().y - _samples.front().y) / (_samples.back().time - _samples.front().time));
        _samples.clear();
        _velocity = std::abs(velocity) < kMinFlingSpeed ? 0 : std::clamp(velocity, -kMaxFlingSpeed, kMaxFlingSpeed);
        // A release without speed still needs motion when the content is past an end, for the
        // spring.
        if (_velocity != 0 || _offset < 0 || _offset > getMaxScrollOffset()) startMotion();
        return;
    }
    if (!_tapAllowed || !_delegate) return;
    if (ListViewExCell* cell = cellAtContentPoint(_container->convertToNodeSpace(touch->getLocation()))) {
        // The delegate may reload the list, which recycles the cell and may drop it from the pool
        // while it is still in use.
        RefPtr<ListViewExCell> keepCell(cell);
        _delegate->tableCellTouchedAt(this, cell, cell->convertToNodeSpace(touch->getLocation()));
    }
}

void ListViewEx::onEnter() {
    Node::onEnter();
    EventDispatcher* dispatcher = Engine::getInstance()->getEventDispatcher();
    // The listeners' callbacks capture this without holding a reference, so they live from onEnter
    // to onExit, which removes them and clears the pointers for the next onEnter.
    if (!_touchListener) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* t, Event*) {
            // One finger at a time: while a touch is tracked, a second one is turned down.
            if (!_touchEnabled || _tracking || !isShown() || !containsWorldPoint(t->getLocation())) return false;
            _tracking = true;
            _dragging = false;
            // A touch that stops a moving list only stops it.
            _tapAllowed = !_moving;
            _touchStart = t->getLocation();
            _offsetAtStart = _offset;
            // Has to come after _tapAllowed is set, because it clears _moving.
            stopMotion();
            _samples.assign(1, Sample{Engine::getInstance()->getTotalTime(), _touchStart.y});
            return true;
        };
        _touchListener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
        _touchListener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
        _touchListener->onTouchCancelled = [this](Touch*, Event*) {
            if (!_tracking) return;
            // A cancelled touch gives neither a tap nor a fling, but content past an end is still
            // brought back.
            _tracking = _dragging = false;
            if (_offset < 0 || _offset > getMaxScrollOffset()) startMotion();
        };
        dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    }
    if (!_wheelListener) {
        _wheelListener = EventListenerMouse::create();
        _wheelListener->onMouseScroll = [this](Vec2 at, float notches, Event* event) {
            if (!_touchEnabled || _tracking || !isShown() || !containsWorldPoint(at)) return;
            // The wheel away from the user shows what lies above.
            const float target = std::clamp(_offset - notches * kWheelStep, 0.f, getMaxScrollOffset());
            // At an end with nothing moving the event is not stopped, so other listeners can still
            // use it.
            if (target == _offset && !_moving) return;
            setScrollOffset(target);
            event->stopPropagation();
        };
        dispatcher->addEventListenerWithSceneGraphPriority(_wheelListener, this);
    }
}

void ListViewEx::onExit() {
    EventDispatcher* dispatcher = Engine::getInstance()->getEventDispatcher();
    if (_touchListener) dispatcher->removeEventListener(std::exchange(_touchListener, nullptr));
    if (_wheelListener) dispatcher->removeEventListener(std::exchange(_wheelListener, nullptr));
    _tracking = _dragging = false;
    // Stopped mid-bounce, the content would stay past its end.
    stopMotion();
    // Jumps straight to the nearest end, as no update will run the spring any more.
    if (_container) applyOffset(std::clamp(_offset, 0.f, getMaxScrollOffset()));
    Node::onExit();
}
