#pragma once
// The aim guide at the launch point: a stream of dots that leave the node's origin along its
// +y axis (the node is rotated to the aim), shrinking from scale 0.12 to 0.02 over 300 points.
// A new dot starts every getDur(5) / 14 s; each travels 300 points in getDur(5 x share left).
// The dots move in the arrow's own update and the stream is an action of the arrow, so pausing the arrow freezes the
// stream.
#include "engine/scene/Node.h"
#include <vector>

class spGuideArrow : public qx::Node {
public:
    static constexpr int kDots = 14;
    static constexpr float kLength = 300.f;

    static spGuideArrow* create();
    // index 0..13: the dot that has (14 - index) / 14 of the travel still ahead.
    void makeNewDot(int index);
    void makeNewDotContinue();
    // Moves the dots (the arrow's own update, so pausing the arrow stops them).
    void update(float dt) override;
    std::size_t getDotCount() const { return _dots.size(); }

protected:
    spGuideArrow() = default;
    bool init() override;

private:
    struct Dot {
        qx::Node* sprite; // a child
        float startY, startScale, elapsed, duration;
    };
    std::vector<Dot> _dots;
};
