#pragma once
// The round numbered block: "circle_100", body a circle of radius 50.
#include "game/spBlockBase.h"

class spBlockCircle : public spBlockBase {
public:
    static spBlockCircle* create(const qx::Vec2& position, int number, int maxValue, int rotateDir, float angle);
    qx::Node* getEdgeSprite() override;

protected:
    spBlockCircle() = default;
    using spBlockBase::init;
    virtual bool init(const qx::Vec2& position, int number, int maxValue, int rotateDir, float angle);
};
