#pragma once
// The options button: opens the options screen over the current one.
#include "game/ui/btnClassRound.h"

class btnClassSetting : public btnClassRound {
public:
    static btnClassSetting* create(bool small);
    void onClick() override;

protected:
    btnClassSetting() = default;
    using btnClassRound::init;
    bool init(bool small);
};
