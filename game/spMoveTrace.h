#pragma once
// The fading trail behind a flying ball: a ribbon 2 x 23 points wide at the ball that narrows
// to a point where the ball was `lifetime` seconds ago (white at 30 % opacity).
//
// The trace is added to the ball's parent just below the ball (the ball's z - 1) when the
// ball has a parent, and follows it through updateUI, which the ball calls once per frame.
// Only a ball makes its trace (spBall::makeTrace); the ball holds it and calls detach
// whenever it lets go of it (leaving the field, dying), so the trace's pointer to its ball is
// either null or points at a live ball, whoever else holds the trace and however long. A
// detached trace leaves its parent in the next frame (never from inside a destructor or a
// cleanup, which run while the parent walks its children).
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include <deque>
#include <vector>

namespace qx {
class DrawNode;
}
class spBall;

class spMoveTrace : public qx::Node {
public:
    static constexpr float kHalfWidth = 23.f;

    // lifetime = speedLabel::getDur(timeSeconds).
    static spMoveTrace* create(spBall* ball, float timeSeconds);

    // Records the ball's position for this frame and redraws the ribbon. Does nothing once
    // detached or while the ball has no parent.
    void updateUI(float dt);
    // The ball lets go: forget it and leave the parent at the next frame.
    void detach();
    bool isAttached() const { return _ball != nullptr; }
    float getLifetime() const { return _lifetime; }
    std::size_t getRecordCount() const { return _history.size(); }

protected:
    spMoveTrace() = default;
    ~spMoveTrace() override = default;
    using qx::Node::init;
    bool init(spBall* ball, float timeSeconds);

private:
    struct Record {
        float dt;
        qx::Vec2 position;
    };
    spBall* _ball = nullptr;         // not retained (the ball holds the trace); cleared by detach
    qx::DrawNode* _ribbon = nullptr; // a child
    float _lifetime = 0;
    std::deque<Record> _history;
    std::vector<qx::Vec2> _left, _right;
};
