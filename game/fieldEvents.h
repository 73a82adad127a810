#pragma once
// What the balls and blocks on a play field tell it, and the little they ask of it.
//
// gameLayer implements it. A block finds its field when it needs it, among its ancestors
// (fieldEvents::of): one placed by the row generator, the save file or a test reports alike,
// and one that has left the field, or whose field is being destroyed, reports to nobody. A
// counted ball takes its field when it enters one (it reports on destruction, when it has no
// parent any more); the field unlists such balls when it goes, so they never reach it after.
// Main thread only.
#include "engine/base/Types.h"

namespace qx {
class Node;
}
class spBlockBomb;

class fieldEvents {
public:
    // The field node stands in: its nearest ancestor that is one; null when there is none.
    static fieldEvents* of(const qx::Node* node);

    // --- from the turn's hits, breaks and balls ------------------------------------------------
    // Points for the turn.
    virtual void addScore(int points) = 0;
    // The last counted ball of the volley is gone.
    virtual void touchReadyWithDelay(float delaySeconds) = 0;
    // A more ball broke at position (field space): one more counted ball flies towards target.
    virtual void addNewBall(const qx::Vec2& position, const qx::Vec2& target) = 0;
    // A diamond paid a jewel, thrown from position (field space).
    virtual void addJewel(const qx::Vec2& position, const qx::Vec2& velocity) = 0;
    // Particles of a hit while the shape is hidden (a bomb countdown), at position (field space).
    virtual void blockTouchAnimation(const qx::Vec2& position) = 0;
    // Particles of a break at position (field space); shake: all blocks shake briefly.
    virtual void blockBreakAnimation(const qx::Vec2& position, bool shake) = 0;

    // --- bombs ---------------------------------------------------------------------------------
    // A bomb went off at position (in its container's space).
    virtual void bombFire(const qx::Vec2& position) = 0;
    // A bomb rose past the game-over line and becomes a bomb chance.
    virtual void addBombChance(spBlockBomb* bomb) = 0;
    // One break animation a bomb started has ended.
    virtual void decWaitAnimation() = 0;

    // --- geometry ------------------------------------------------------------------------------
    // node's position in the field's space (its own position when it has no parent).
    virtual qx::Vec2 toFieldSpace(const qx::Node* node) const = 0;
    virtual float getGameOverLine() const = 0;
    virtual float getDangerBase() const = 0;

protected:
    fieldEvents() = default;
    ~fieldEvents() = default;
};
