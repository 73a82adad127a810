#pragma once
// The rating button (a star): opens the store's review page; explains when there is no network.
#include "game/ui/btnClassRound.h"

class btnClassRate : public btnClassRound {
public:
    static btnClassRate* create(bool small);
    void onClick() override;

protected:
    btnClassRate() = default;
    using btnClassRound::init;
    bool init(bool small);
};
