#include "game/spMoveTrace.h"
#include "_common/PointUtil.h"
#include "engine/scene/DrawNode.h"
#include "game/spBall.h"
#include "game/ui/speedLabel.h"
#include <algorithm>
#include <cmath>

using namespace qx;

namespace {
const Color4F kRibbonColour(1, 1, 1, 0.3f);
constexpr int kRibbonZ = 10;
} // namespace

void spMoveTrace::PointList::grow() {
    // Twice the room, the points in the middle so that both ends can grow again.
    std::vector<qx::Vec2> bigger(std::max<std::size_t>(64, _store.size() * 2));
    const std::size_t n = size(), head = (bigger.size() - n) / 2;
    std::copy(_store.begin() + std::ptrdiff_t(_head), _store.begin() + std::ptrdiff_t(_tail),
              bigger.begin() + std::ptrdiff_t(head));
    _store.swap(bigger);
    _head = head;
    _tail = head + n;
}

void spMoveTrace::PointList::push_front(const qx::Vec2& p) {
    if (_head == 0) grow();
    _store[--_head] = p;
}

void spMoveTrace::PointList::push_back(const qx::Vec2& p) {
    if (_tail == _store.size()) grow();
    _store[_tail++] = p;
}

spMoveTrace* spMoveTrace::create(spBall* ball, float timeSeconds) { return createWith<spMoveTrace>(ball, timeSeconds); }

void spMoveTrace::detach() {
    if (!_ball) return;
    _ball = nullptr;
    if (getParent()) scheduleOnce([this](float) { removeFromParent(); }, 0, "spMoveTrace.leave");
}

bool spMoveTrace::init(spBall* ball, float timeSeconds) {
    if (!Node::init()) return false;
    _ball = ball;
    _lifetime = speedLabel::getDur(timeSeconds);
    _ribbon = DrawNode::create();
    addChild(_ribbon, kRibbonZ);
    if (ball && ball->getParent()) {
        ball->getParent()->addChild(this, ball->getLocalZOrder() - 1);
        setPosition(ball->getPosition());
    }
    return true;
}

void spMoveTrace::updateUI(float dt) {
    if (!_ball || !_ball->getParent()) return;
    _piecesUsed = 0;
    _ribbon->clear();
    const PointUtil* geometry = PointUtil::getInstance();
    const Vec2 c = _ball->getPosition();
    setPosition(c);
    const float span = std::min(_lifetime, _recordedTime);
    _side = 0;
    _outline.clear();
    if (!_history.empty()) {
        Vec2 p, previousNormal;
        float previousLength = 0;
        float previousStep = dt;
        Vec2 previousPosition = c;
        float remaining = span, widthFactor = 1, previousAngle = 0;
        std::size_t visited = 1;
        for (std::size_t i = _history.size(); i-- > 0;) {
            const STargetDeltaPos& r = _history[i];
            remaining -= previousStep;
            if (remaining < 0) remaining = 0;
            const Vec2 d = r.position - previousPosition;
            const Vec2 q = p + d;
            const Vec2 normal(-d.y, d.x);
            const bool newest = i + 1 == _history.size();
            const float angle = newest ? geometry->getAngle360Node(Vec2::zero(), d) : _history[i + 1].olderAngle;
            const float length = newest ? normal.length() : _history[i + 1].olderLength;
            if (_side == 0) _side = d.x < 0 ? 1 : -1;
            const float h = _halfWidth * widthFactor;
            // The points at distance h from p towards p + normal and away from it (p itself for
            // a ball that did not move).
            const Vec2 across = length > 0 ? normal * (h / length) : Vec2::zero();
            // The plain difference, no wrap at 360: a path crossing straight up counts as a bend.
            if (_outline.size() >= 2 && std::fabs(angle - previousAngle) >= kBendDegrees) {
                const Vec2 closing = previousLength > 0 ? previousNormal * (h / previousLength) : Vec2::zero();
                _outline.push_front(p + closing);
                _outline.push_back(p - closing);
                makePolygon(_outline);
            }
            _outline.push_front(p + across);
            _outline.push_back(p - across);
            if (remaining == 0) {
                _outline.push_front(q); // the ribbon ends in a point here
                while (_history.size() > visited) {
                    _recordedTime -= _history.front().timeStep;
                    _history.pop_front();
                }
                break;
            }
            widthFactor = remaining / span;
            p = q;
            previousNormal = normal;
            previousLength = length;
            previousStep = r.timeStep;
            previousPosition = r.position;
            previousAngle = angle;
            ++visited;
        }
    }
    STargetDeltaPos record{dt, c};
    if (!_history.empty()) {
        const Vec2 d = _history.back().position - c;
        record.olderAngle = geometry->getAngle360Node(Vec2::zero(), d);
        record.olderLength = Vec2(-d.y, d.x).length();
    }
    _history.push_back(record);
    _recordedTime += dt;
    if (_outline.size() >= 3) makePolygon(_outline);
}

void spMoveTrace::makePolygon(PointList& points) {
    const std::int32_t n = std::int32_t(points.size());
    if (n > _vertexCapacity) {
        _vertexBuffer.reset();
        _vertexCapacity = n;
    }
    if (!_vertexBuffer) _vertexBuffer = std::make_unique<Vec2[]>(std::size_t(_vertexCapacity));
    if (n > 0) {
        // Forwards from just past the middle, or the mirror image (n - index) backwards.
        std::int32_t index = (n / 2 + 1) % n;
        if (_side < 0) index = (n - index) % n;
        for (std::int32_t k = 0; k < n; ++k) {
            _vertexBuffer[std::size_t(k)] = points[std::size_t(index)];
            if (_side < 0)
                index = index == 0 ? n - 1 : index - 1;
            else
                index = index + 1 == n ? 0 : index + 1;
        }
    }
    if (n >= 3) _ribbon->drawSolidPolygon(_vertexBuffer.get(), std::size_t(n), kRibbonColour);
    if (_piecesUsed == _pieces.size()) _pieces.emplace_back();
    _pieces[_piecesUsed++].assign(_vertexBuffer.get(), _vertexBuffer.get() + n);
    points.clear();
    _side = 0;
}
