#pragma once
// The bomb item: a half-transparent disc with a bomb and a ring; breaking it (number 1 for
// every bomb of the field) explodes it through its field's bombFire. A bomb that rises past the
// game-over line is collected as a bomb chance (addBombChance).
//
// A bomb created with a number below 0 is the picture of the bomb-chance button: it is not
// listed, has no body and carries a badge (spBombBadge) with the chance count.
#include "game/spBlockBase.h"

namespace qx {
class RadialProgress;
class Sprite;
} // namespace qx
class spBombBadge;

class spBlockBomb : public spBlockBase {
public:
    static spBlockBomb* create(const qx::Vec2& position, int number, int maxValue, int rotateDir, float angle);
    bool collision(spBall* ball) override;
    qx::Node* getEdgeSprite() override;
    void setBlockColor(const qx::Color3B& colour) override;

    // A risen bomb item: unlists it and hands it to the play field's addBombChance.
    void addBombChance();
    // The button's bomb: badge count, a short pulse of the badge, the enabled look.
    void setBadgeCnt(std::uint64_t count);
    void badgeAnimation();
    void setEnable(bool enabled);
    bool hasAdsTimer() const;
    void startTimer();
    void stopTimer();
    spBombBadge* getBadge() const { return _badge; }

protected:
    spBlockBomb() = default;
    using spBlockBase::init;
    virtual bool init(const qx::Vec2& position, int number, int maxValue, int rotateDir, float angle);

private:
    qx::Sprite* _ringPicture = nullptr;          // owned by the progress ring
    qx::Sprite* _bombPicture = nullptr;          // a child of the shape
    qx::RadialProgress* _progressRing = nullptr; // a child of the shape
    spBombBadge* _badge = nullptr;               // a child
};
