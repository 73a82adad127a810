#pragma once
// The square numbered block: nine-slice "box_11" of 90 x 90, body a box of 90 x 90; it turns
// for ever (50 degrees per getDur(1) s) while its number stays upright.
#include "game/spBlockBase.h"

class spBlockBox : public spBlockBase {
public:
    static spBlockBox* create(const qx::Vec2& position, int number, int maxValue, int rotateDir, float angle);
    qx::Node* getEdgeSprite() override;

protected:
    spBlockBox() = default;
    using spBlockBase::init;
    virtual bool init(const qx::Vec2& position, int number, int maxValue, int rotateDir, float angle);
};
