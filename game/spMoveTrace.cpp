/*
 * Draws a tapering ribbon behind a ball from a history of its positions. Each updateUI call moves
 * the node to the ball, records the point, trims the history to the lifetime and rebuilds the
 * triangles; detach cuts the link and ends this.
 */
#include "game/spMoveTrace.h"
#include "engine/scene/DrawNode.h"
#include "game/spBall.h"
#include "game/ui/speedLabel.h"
#include <algorithm>

using namespace qx;

namespace {
const Color4F kRibbonColour(1, 1, 1, 0.3f);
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
    addChild(_ribbon, 10);
    if (ball && ball->getParent()) {
        ball->getParent()->addChild(this, ball->getLocalZOrder() - 1);
        setPosition(ball->getPosition());
    }
    return true;
}

void spMoveTrace::updateUI(float dt) {
    if (!_ball || !_ball->getParent()) return;
    const Vec2 c = _ball->getPosition();
    setPosition(c);
    _history.push_back({dt, c});
    // Keep the newest records that cover the lifetime, and one more to end the ribbon on.
    float age = 0;
    std::size_t keep = 0;
    // With steps of 0.1 s and a lifetime of 0.25, the ages before each record are 0, 0.1, 0.2 and
    // 0.3, so four are kept.
    for (auto it = _history.rbegin(); it != _history.rend(); ++it) {
        ++keep;
        if (age >= _lifetime) break;
        age += it->dt;
    }
    while (_history.size() > keep)
        _history.pop_front();

    _ribbon->clear();
    const std::size_t n = _history.size();
    if (n < 2 || _lifetime <= 0) return;
    // Side points of every record from the ball backwards, narrowing with age; the strip
    // between them ends in the oldest record's point. Plain triangles: no polygon to clip.
    _left.resize(n);
    _right.resize(n);
    float recordAge = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // History is in the parent's space, and the node sits at c, so c is subtracted before
        // drawing.
        const Vec2 p = _history[n - 1 - k].position - c;
        const Vec2 q = _history[n - 2 - k].position - c;
        const Vec2 d = (q - p).normalized();
        const Vec2 normal(-d.y, d.x);
        const float width = kHalfWidth * std::max(0.f, 1.f - recordAge / _lifetime);
        _left[k] = p + normal * width;
        _right[k] = p - normal * width;
        recordAge += _history[n - 1 - k].dt;
    }
    const Vec2 tip = _history.front().position - c;
    // Four records give two strips of two triangles plus the tip; two records give the tip alone.
    // Adding to k avoids an unsigned wrap.
    for (std::size_t k = 0; k + 2 < n; ++k) {
        _ribbon->drawTriangle(_left[k], _right[k], _left[k + 1], kRibbonColour);
        _ribbon->drawTriangle(_right[k], _right[k + 1], _left[k + 1], kRibbonColour);
    }
    _ribbon->drawTriangle(_left[n - 2], _right[n - 2], tip, kRibbonColour);
}
