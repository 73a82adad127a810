#pragma once
// A flying jewel thrown by a diamond item: "item_jewel" at scale 0.3 with a dynamic circle
// body (radius 12, category 4, masks 15, speed limit 300). It is kept inside the side walls
// and removes itself once below y = 0. Purely a picture: the jewel was already counted.
#include "engine/base/Types.h"
#include "engine/scene/Sprite.h"

class spDiamond : public qx::Sprite {
public:
    static spDiamond* create();
    // Remembers the current position as the last one and sets the body's velocity.
    void setForce(const qx::Vec2& velocity);
    void update(float dt) override;

protected:
    spDiamond() = default;
    bool init() override;

private:
    qx::Vec2 _lastPosition;
};
