#pragma once
// The triangular numbered block: "triangle_118", body the triangle (0, 69), (60, -34),
// (-60, -34); the node is scaled 0.9333333 after the body is attached (the body follows).
// It turns like the box.
#include "game/spBlockBase.h"

class spBlockTriangle : public spBlockBase {
public:
    static constexpr float kNodeScale = 0.9333333f;
    static spBlockTriangle* create(const qx::Vec2& position, int number, int maxValue, int rotateDir, float angle);
    qx::Node* getEdgeSprite() override;

protected:
    spBlockTriangle() = default;
    using spBlockBase::init;
    virtual bool init(const qx::Vec2& position, int number, int maxValue, int rotateDir, float angle);
};
