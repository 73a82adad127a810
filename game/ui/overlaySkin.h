#pragma once
// The ball skin list overlay (SCENE_SKIN). For now the secondary screen's frame alone — the
// title, the jewel counter and the back button — until the skin list fills it.
#include "game/ui/overlayEtcBase.h"

class overlaySkin : public overlayEtcBase {
public:
    static overlaySkin* create() { return createWith<overlaySkin>(); }

protected:
    overlaySkin() = default;
    bool init() override;
};
