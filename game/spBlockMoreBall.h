#pragma once
// The more-ball item: "more_ball" at scale 0.5 pulsing for ever, body a circle of radius 30;
// number 1, so the first hit breaks it and launches one more counted ball (speed 600 towards
// (0, 1000)).
#include "game/spBlockBase.h"

class spBlockMoreBall : public spBlockBase {
public:
    static spBlockMoreBall* create(const qx::Vec2& position, int maxValue, int rotateDir, float angle);
    bool collision(spBall* ball) override;
    qx::Node* getEdgeSprite() override { return nullptr; }

protected:
    spBlockMoreBall() = default;
    using spBlockBase::init;
    virtual bool init(const qx::Vec2& position, int maxValue, int rotateDir, float angle);
};
