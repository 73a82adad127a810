#pragma once
// The badge on the bomb-chance button's bomb: the chance count (at most 999 shown), or a
// video sign when there is no chance; a 60-second wait ring after a rewarded video.
#include "engine/scene/Sprite.h"
#include <cstdint>

namespace qx {
class RadialProgress;
}
class uiFontLabel;

class spBombBadge : public qx::Sprite {
public:
    static spBombBadge* create();
    void setNumber(std::uint64_t count);
    // The wait ring: 100 % down to 0 in 60 s, then timerFinished.
    void startTimer();
    void stopTimer();
    void timerFinished();
    bool hasTimer() const { return _waitRing != nullptr; }
    uiFontLabel* getCountLabel() const { return _countLabel; }
    qx::Sprite* getVideoIcon() const { return _videoIcon; }

protected:
    spBombBadge() = default;
    bool init() override;

private:
    qx::Sprite* _videoIcon = nullptr;        // a child
    uiFontLabel* _countLabel = nullptr;      // a child
    qx::RadialProgress* _waitRing = nullptr; // a child while the wait runs
};
