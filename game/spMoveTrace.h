#pragma once
// The fading trail behind a flying ball: a ribbon 2 x 23 points wide at the ball that narrows
// to a point where the ball was `lifetime` seconds ago (white at 30 % opacity).
//
// The trace is added to the target's parent just below the target (target's z - 1) when the
// target has a parent, and follows it through updateUI, which the ball calls once per frame.
// Neither holds the other: a ball that leaves the field removes its trace first; a ball that
// dies otherwise calls targetGone, and the trace then removes itself in the next frame (never
// from inside a destructor or a cleanup, which run while the parent walks its children).
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include <deque>
#include <vector>

namespace qx {
class DrawNode;
}

class spMoveTrace : public qx::Node {
public:
    static constexpr float kHalfWidth = 23.f;

    // lifetime = speedLabel::getDur(timeSeconds).
    static spMoveTrace* create(qx::Node* target, float timeSeconds);

    // Records the target's position for this frame and redraws the ribbon. Does nothing
    // when the target has no parent.
    void updateUI(float dt);
    // The target is being destroyed: forget it and leave the parent at the next frame.
    void targetGone();
    float getLifetime() const { return _lifetime; }
    std::size_t getRecordCount() const { return _history.size(); }

protected:
    spMoveTrace() = default;
    ~spMoveTrace() override;
    using qx::Node::init;
    bool init(qx::Node* target, float timeSeconds);

private:
    struct Record {
        float dt;
        qx::Vec2 position;
    };
    qx::Node* _target = nullptr; // not retained; cleared by targetGone
    qx::DrawNode* _ribbon = nullptr; // a child
    float _lifetime = 0;
    std::deque<Record> _history;
    std::vector<qx::Vec2> _left, _right;
};
