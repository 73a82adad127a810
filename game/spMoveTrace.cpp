#include "game/spMoveTrace.h"
#include "_common/PointUtil.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/scene/DrawNode.h"
#include "game/spBall.h"
#include "game/ui/speedLabel.h"
#include <algorithm>
#include <cmath>
#include <memory>

using namespace qx;

namespace {
const Color4F kRibbonColour(1, 1, 1, 0.3f);
constexpr int kRibbonZ = 10;
} // namespace

void spMoveTrace::History::grow() {
    std::vector<STargetDeltaPos> bigger(std::max<std::size_t>(16, _ring.size() * 2));
    for (std::size_t i = 0; i < _size; ++i)
        bigger[i] = (*this)[i];
    _ring.swap(bigger);
    _first = 0;
    _mask = _ring.size() - 1;
}

spMoveTrace* spMoveTrace::create(spBall* ball, float timeSeconds) { return createWith<spMoveTrace>(ball, timeSeconds); }

void spMoveTrace::detach() {
    if (!_ball) return;
    _ball = nullptr;
    // Removal waits for the scheduler, so the node is not taken out of its parent during the
    // caller's own work.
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

namespace {
// The frame's ribbons, built by one job while the world steps (one allocation and one call a
// frame, not one per trace). The job holds the batch, the batch its traces; both are let go
// of on the main thread when the frame's jobs are done.
struct RibbonBatch {
    std::vector<RefPtr<spMoveTrace>> traces;
};
std::weak_ptr<RibbonBatch> g_frameBatch; // main thread only
} // namespace

void spMoveTrace::updateUI(float dt) {
    if (!_ball || !_ball->getParent()) return;
    const Vec2 c = _ball->getPosition();
    setPosition(c);
    Engine* engine = Engine::getInstance();
    if (!engine->collectsPhysicsJobs()) {
        // The worker may be building this very ribbon: a second update must not race it.
        QX_ASSERT(!engine->physicsJobsRunning(), "spMoveTrace::updateUI while the ribbons are being built");
        if (!engine->physicsJobsRunning()) rebuild(c, dt);
        return;
    }
    // Built while the world steps, from the position taken here, into this trace's own
    // records and drawing, which nothing else touches before the frame is drawn.
    _pendingPosition = c;
    _pendingStep = dt;
    std::shared_ptr<RibbonBatch> batch = g_frameBatch.lock();
    if (!batch) {
        batch = std::make_shared<RibbonBatch>();
        g_frameBatch = batch;
        engine->runDuringPhysics([batch] {
            for (const RefPtr<spMoveTrace>& trace : batch->traces)
                trace->rebuild(trace->_pendingPosition, trace->_pendingStep);
        });
    }
    batch->traces.emplace_back(this);
}

void spMoveTrace::rebuild(const Vec2& c, float dt) {
    _pieceEnds.clear();
    _ribbon->clear();
    const float span = std::min(_lifetime, _recordedTime);
    _side = 0;
    _outline.clear();
    STargetDeltaPos record{dt, c, 0, Vec2::zero()};
    if (!_history.empty()) {
        // The segment from the ball back to the last record: the walk's first and the new
        // record's own.
        const Vec2 d = _history.back().position - c;
        const Vec2 normal(-d.y, d.x);
        const float length = normal.length();
        record.olderAngle = PointUtil::getInstance()->getAngle360Node(Vec2::zero(), d);
        record.olderUnitNormal = length > 0 ? normal * (1 / length) : Vec2::zero();

        // Every piece takes at most one point per record and three more at either end, and
        // starts from an empty list.
        _outline.clearWithRoom(_history.size() + 4);
        Vec2 p, previousUnitNormal;
        float previousStep = dt;
        Vec2 previousPosition = c;
        float remaining = span, widthFactor = 1, previousAngle = 0;
        const float halfWidth = _halfWidth;
        std::size_t visited = 1;
        bool first = true;
        const STargetDeltaPos* newer = &record; // holds the segment from newer back to r
        for (std::size_t i = _history.size(); i-- > 0;) {
            const STargetDeltaPos& r = _history[i];
            remaining -= previousStep;
            if (remaining < 0) remaining = 0;
            const Vec2 q = p + (r.position - previousPosition);
            if (_side == 0) _side = r.position.x - previousPosition.x < 0 ? 1 : -1;
            const float h = halfWidth * widthFactor;
            // The points at distance h from p across the segment, on either side (p itself for
            // a ball that did not move).
            const Vec2 across = newer->olderUnitNormal * h;
            // The plain difference, no wrap at 360: a path crossing straight up counts as a bend.
            if (!first && std::fabs(newer->olderAngle - previousAngle) >= kBendDegrees) {
                const Vec2 closing = previousUnitNormal * h;
                _outline.pushFrontInRoom(p + closing);
                _outline.pushBackInRoom(p - closing);
                makePolygon(_outline);
            }
            first = false;
            _outline.pushFrontInRoom(p + across);
            _outline.pushBackInRoom(p - across);
            if (remaining == 0) {
                _outline.pushFrontInRoom(q); // the ribbon ends in a point here
                while (_history.size() > visited) {
                    _recordedTime -= _history.front().timeStep;
                    _history.pop_front();
                }
                break;
            }
            widthFactor = remaining / span;
            p = q;
            previousUnitNormal = newer->olderUnitNormal;
            previousStep = r.timeStep;
            previousPosition = r.position;
            previousAngle = newer->olderAngle;
            newer = &r;
            ++visited;
        }
    }
    _history.push_back(record);
    _recordedTime += dt;
    if (_outline.size() >= 3) makePolygon(_outline);
    if (!_pieceEnds.empty())
        _ribbon->drawSolidPolygons(_pieceVertices.data(), _pieceEnds.data(), _pieceEnds.size(), kRibbonColour);
}

void spMoveTrace::makePolygon(PointList& points) {
    const std::size_t m = points.size();
    if (m > std::size_t(_vertexCapacity)) _vertexCapacity = std::int32_t(m);
    // Straight into the frame's record (storage that only grows), which updateUI then draws.
    const std::size_t used = _pieceEnds.empty() ? 0 : _pieceEnds.back();
    if (used + m > _pieceVertices.size()) _pieceVertices.resize(std::max(2 * _pieceVertices.size(), used + m + 64));
    if (m > 0) {
        // Forwards from just past the middle round to it, or the mirror image (from m - that
        // index) backwards.
        const Vec2* list = points.data();
        std::size_t start = m / 2 + 1;
        if (start >= m) start -= m;
        Vec2* to = _pieceVertices.data() + used;
        // One pass with the index wrapping round (a piece is a handful of points: no copy calls).
        if (_side >= 0) {
            for (std::size_t k = 0, i = start; k < m; ++k, i = i + 1 == m ? 0 : i + 1)
                to[k] = list[i];
        } else {
            const std::size_t first = start == 0 ? 0 : m - start;
            for (std::size_t k = 0, i = first; k < m; ++k, i = i == 0 ? m - 1 : i - 1)
                to[k] = list[i];
        }
    }
    _pieceEnds.push_back(used + m);
    points.clear();
    _side = 0;
}

std::vector<Vec2> spMoveTrace::getPieceVertices(std::size_t piece) const {
    const std::size_t end = _pieceEnds.at(piece), begin = piece > 0 ? _pieceEnds[piece - 1] : 0;
    return {_pieceVertices.begin() + std::ptrdiff_t(begin), _pieceVertices.begin() + std::ptrdiff_t(end)};
}
