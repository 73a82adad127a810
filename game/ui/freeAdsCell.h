#pragma once
// The free-jewels row at the top of the skin list: the jewels one rewarded video brings, and
// the video button, which is usable only while a video can be shown (checked again every
// second while the row exists). Jewels are given only when the video reports its reward.
#include "_common/widgets/ListViewEx.h"
#include <cstdint>

class cellButton;
class edgeRoundBox;
namespace qx {
class Label;
}

class freeAdsCell : public ListViewExCell {
public:
    static freeAdsCell* create(const qx::Size& size);
    // Sets the button on exactly when a video can be shown; when not, asks again in 1 s.
    void chkAvaiableAds();
    // The video button's touch: the network alert without network; otherwise shows a video,
    // and when it ends with its reward, gives the jewels.
    void onClickAds();

    cellButton* getVideoButton() const { return _button; }
    std::int64_t getAmount() const { return _amount; }
    qx::Label* getFirstLine() const { return _first; }
    qx::Label* getSecondLine() const { return _second; }

protected:
    freeAdsCell() = default;
    using ListViewExCell::init;
    bool init(const qx::Size& size);

private:
    cellButton* _button = nullptr;
    qx::Label* _first = nullptr;
    qx::Label* _second = nullptr;
    std::int64_t _amount = 0;
};
