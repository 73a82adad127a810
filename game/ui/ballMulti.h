#pragma once
// The ball counter: a ball of the selected skin followed by "x12" in the bitmap font,
// centred on the node's position and scaled to at most maximumWidth points wide (and at
// most 0.5).
#include "engine/scene/Node.h"
#include <cstdint>

class spBall;
class uiFontLabel;

class ballMulti : public qx::Node {
public:
    // Null when the number font cannot be loaded.
    static ballMulti* create(std::uint64_t count, float maximumWidth);
    void setCount(std::uint64_t count);
    std::uint64_t getCount() const { return _count; }
    // Lays the pair out again (after a skin or count change).
    void refresh();
    // The pair's width before the widget's scale.
    float getPairWidth() const { return _pairWidth; }
    uiFontLabel* getNumberLabel() const { return _number; }
    spBall* getBall() const { return _ball; }

protected:
    ballMulti() = default;
    using qx::Node::init;
    bool init(std::uint64_t count, float maximumWidth);

private:
    std::uint64_t _count = 0;
    float _maximumWidth = 0;
    float _pairWidth = 0;
    uiFontLabel* _number = nullptr; // a child
    spBall* _ball = nullptr;        // a child; null when the skin's frame is missing
};
