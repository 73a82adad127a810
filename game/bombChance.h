#pragma once
// The bombs of a play field: the explosion of a bomb item and the countdown breaks it starts,
// the bomb chances (a risen bomb item becomes one, the bomb-chance button spends one) and the
// bomb a chance drops above the highest blocks. Part of gameLayer, which forwards its bomb
// operations here; it places its pictures in the field and reads the field's guide arrow,
// block container and bomb-chance button. Main thread only.
#include "engine/base/Types.h"
#include <cstdint>

namespace qx {
class Node;
}
class gameLayer;
class spBlockBomb;

class bombChance {
public:
    static constexpr float kBombReach = 256.f; // blocks within this + 50 break
    static constexpr int kWaitTag = 12345;     // the safety clock on the field

    explicit bombChance(gameLayer& field) : _field(field) {}
    bombChance(const bombChance&) = delete;
    bombChance& operator=(const bombChance&) = delete;

    // A bomb went off at position (in the block container's space): the blocks in reach
    // start their countdowns, each a pending break, and the explosion disc grows.
    void bombFire(const qx::Vec2& position);
    // The disc's animation ended: it goes unless breaks are still pending.
    void bombFireFinish();
    // One pending break ended (or the clock ran out); true when none is left (the disc is gone
    // then). While some are left, a one-second clock on the field calls the field's
    // decWaitAnimation again. A report when none is pending changes nothing.
    bool decWaitAnimation();
    // The turn end waits for the pending breaks: the one-second clock starts unless it runs.
    void waitForBreaks();
    // A risen bomb item flies to the button and becomes a chance.
    void addBombChance(spBlockBomb* bomb);
    void addBombChanceFinish();
    // Drops a bomb above the highest blocks; spend uses a chance (nothing when none is left).
    void useBombChance(bool spend);
    void useBombChanceFinish();

    std::uint64_t getBombChances() const { return _bombChances; }
    void setBombChances(std::uint64_t chances) { _bombChances = chances; }
    // Countdown breaks still running after a bomb.
    int getPendingAnimations() const { return _pendingAnimations; }
    void setPendingAnimations(int count) { _pendingAnimations = count; }
    qx::Node* getExplosion() const { return _explosion; }

private:
    gameLayer& _field;
    std::uint64_t _bombChances = 1;
    int _pendingAnimations = 0;
    qx::Node* _explosion = nullptr; // children of the field (not owned beyond the scene graph)
    spBlockBomb* _flyingBomb = nullptr;
};
