#pragma once
// The diamond item: a faint disc with a jewel and a ring that shows the hits left; every hit
// throws one jewel (three in all for a new diamond of number 3). Body a circle of radius 40.
#include "game/spBlockBase.h"

namespace qx {
class RadialProgress;
class Sprite;
} // namespace qx

class spBlockDiamond : public spBlockBase {
public:
    static spBlockDiamond* create(const qx::Vec2& position, int number, int maxValue, int rotateDir, float angle);
    bool collision(spBall* ball) override;
    qx::Node* getEdgeSprite() override;
    // Ring coloured, progress number x 100 / max value per cent (integer division).
    void setBlockColor(const qx::Color3B& colour) override;
    qx::RadialProgress* getProgressRing() const { return _progressRing; }
    // The horizontal launch speed of a thrown jewel from a random draw: -10..-6 or 6..10.
    static float jewelSpeedX(std::uint32_t draw);

protected:
    spBlockDiamond() = default;
    using spBlockBase::init;
    virtual bool init(const qx::Vec2& position, int number, int maxValue, int rotateDir, float angle);

private:
    qx::Sprite* _ringPicture = nullptr;          // owned by the progress ring
    qx::RadialProgress* _progressRing = nullptr; // a child of the shape
};
