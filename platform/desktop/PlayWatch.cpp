/*
 * Gathers play statistics from two feeds: turn marks that set and clear one start time, and a
 * per-frame walk over the static ball and block lists. The walk keeps sets of ball pointers from
 * one look to the next, so a ball counts when it enters a state, not while it stays there. The
 * time queries add a running turn without storing it.
 */
#include "platform/desktop/PlayWatch.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "game/fieldEvents.h"
#include "game/flow/GameManager.h"
#include "game/gameLayer.h"
#include "game/spBall.h"
#include "game/spBlockBase.h"
#include <algorithm>

namespace qx::desktop {

namespace {
// No shape of a block reaches farther than this from its body's position (a turned box's
// corner lies 64 away, a triangle's tip 65).
constexpr float kBlockReach = 80.f;

bool insideABlock(const Vec2& point) {
    for (const spBlockBase* block : spBlockBase::_blockList) {
        const PhysicsBody* body = block->getPhysicsBody();
        // This cheap distance test comes before the exact one, so a block shape reaching past
        // kBlockReach would be missed.
        if (!body || body->getPosition().distance(point) > kBlockReach) continue;
        for (const PhysicsShape* shape : body->getShapes())
            if (shape->distanceTo(point) < 0) return true;
    }
    return false;
}
} // namespace

void PlayWatch::turnBegan(double nowSeconds) { _turnStart = nowSeconds; }

void PlayWatch::turnEnded(double nowSeconds) {
    // A negative start means no turn is running, so a second end in a row adds nothing.
    if (_turnStart < 0) return;
    const double seconds = nowSeconds - _turnStart;
    _turnStart = -1;
    ++_turnsTimed;
    _longestTurn = std::max(_longestTurn, seconds);
    if (seconds > kSlowTurnSeconds) ++_slowTurns;
}

double PlayWatch::longestTurnSeconds(double nowSeconds) const {
    return _turnStart < 0 ? _longestTurn : std::max(_longestTurn, nowSeconds - _turnStart);
}

std::uint64_t PlayWatch::slowTurns(double nowSeconds) const {
    // Strictly longer: a turn begun at 10 s is not slow at 130 s, but is at 130.5 s.
    return _slowTurns + (_turnStart >= 0 && nowSeconds - _turnStart > kSlowTurnSeconds ? 1 : 0);
}

void PlayWatch::look(const gameLayer* field, double) {
    std::unordered_set<const spBall*> outside, dropped;
    if (!field) {
        _outside.clear();
        _droppedSeen.clear();
        return;
    }
    const Size win = GameManager::getInstance()->getWinSize();
    const fieldEvents* self = field;
    bool inside = false, inFlight = false;
    for (const spBall* ball : spBall::_ballList) {
        const PhysicsBody* body = ball->getPhysicsBody();
        if (ball->getField() != self || ball->isRemoved() || !body) continue;
        // Set before the dropped check, so falling balls also keep the block measurement below
        // going.
        inFlight = true;
        if (ball->isDropped()) {
            dropped.insert(ball);
            if (!_droppedSeen.count(ball)) ++_dropped;
            continue;
        }
        // The walls' inner edges: x 0, x W + 1 and the top y H, in the field's space.
        const Vec2 p = ball->getPosition();
        // With a width of 640, x 641 is still inside and 641.5 is outside.
        if (p.x < 0 || p.x > win.width + 1 || p.y > win.height) {
            outside.insert(ball);
            if (!_outside.count(ball)) ++_escaped;
        }
        if (!inside) inside = insideABlock(body->getPosition());
    }
    if (inside) ++_insideFrames;
    // Replaced, not merged: a ball that returns and leaves again counts again.
    _outside.swap(outside);
    _droppedSeen.swap(dropped);
    if (!inFlight) return;
    for (const spBlockBase* block : spBlockBase::_blockList) {
        if (fieldEvents::of(block) != self) continue;
        _largestOffRow = std::max(_largestOffRow, block->getPosition().distance(block->getTargetPosition()));
    }
}

} // namespace qx::desktop
