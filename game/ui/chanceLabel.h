#pragma once
// The bomb-chance button (120 x 120): a bomb with the chance count on its badge and the
// caption "TEXT_BOMB_CHANCE". A tap while enabled drops a bomb through the use handler (the
// play field's useBombChance).
// With no chance left the badge shows the video sign and the button is enabled only while a
// rewarded video can be shown (_adsManager, asked every second); a tap then offers the video
// ("MSG_VIEW_ADS_FOR_BOMB_CHANCE", No / Yes). A video watched to the end drops a free bomb,
// counts "RewardViewCnt" and starts the badge's 60-second wait ring, which keeps the button
// disabled; a video ended early gives nothing.
#include "_common/widgets/spriteButton.h"
#include <cstdint>
#include <functional>
#include <utility>

namespace qx {
class Label;
}
class spBlockBomb;

class chanceLabel : public spriteButton {
public:
    static inline chanceLabel* _this = nullptr;
    static chanceLabel* create();

    // spend: a chance is used (false: a free bomb, after a rewarded video).
    using UseHandler = std::function<void(bool spend)>;
    void setUseHandler(UseHandler handler) { _useHandler = std::move(handler); }

    // Shows count on the badge (pulsing when animate) and re-enables (setEnable(true)).
    void setChanceCnt(std::uint64_t count, bool animate);
    // Remembers the wish; enabled only when asked and a chance is left (and no wait runs).
    // Returns the enabled state it ends with.
    bool setEnable(bool enable);
    // Enables the button (as last asked) when a video can be shown; otherwise asks again in a
    // second. True when a video can be shown.
    bool chkAdsAvaiable();
    void onClick();
    // Blinks the bomb twice a second until the next setEnable.
    void focusAnimation();
    void finishAdsTimer() { setEnable(_wanted); }
    void refreshLocalize();
    void useChance();

    std::uint64_t getChanceCnt() const { return _chances; }
    bool isChanceEnabled() const { return _chanceEnabled; }
    spBlockBomb* getBomb() const { return _bomb; }

protected:
    chanceLabel() { _this = this; }
    ~chanceLabel() override;
    bool init() override;

private:
    void videoRewarded();

    spBlockBomb* _bomb = nullptr;  // a child
    qx::Label* _caption = nullptr; // a child
    std::uint64_t _chances = 0;
    bool _chanceEnabled = false;
    bool _wanted = false;
    UseHandler _useHandler;
};
