#pragma once
// One skin of the skin list, everything centred on the cell's position: a 170 x 130 frame
// (grey, green while it shows the selected skin) around a rounded panel that shows the waving
// ball of an open skin, or, for a closed skin, a cover in the price group's colour with the
// price in jewels.
//
// _checkedSkinCell is the cell that shows the selection now (null when none is in view); the
// skin screen clears it when it goes.
#include "engine/scene/Node.h"
#include <cstdint>

namespace qx {
class ClippingNode;
class NineSliceSprite;
} // namespace qx
class jewelLabel;
class spBall;

class skinOneCell : public qx::Node {
public:
    static inline skinOneCell* _checkedSkinCell = nullptr;
    static constexpr float kWidth = 170;
    static constexpr float kHeight = 130;

    static skinOneCell* create();
    // Shows skin number (0..80) as the catalogue has it now; a negative number hides the cell.
    void reset(int number);
    // on false: the grey frame; false. on true for an open skin: selects it (saved, and the
    // play field's waiting ball follows); true unless it was selected already. on true for a
    // closed skin: buys it when the player has the jewels (effect 506, a flash, then selects
    // it); false when nothing was bought.
    bool check(bool on);
    // The frame's bounding box in the parent's (the line node's) coordinates.
    qx::Rect getCellRect() const;

    int getSkinNumber() const { return _number; }
    std::int32_t getShownPrice() const { return _price; }
    bool isOpenShown() const;
    spBall* getBall() const { return _ball; }
    qx::NineSliceSprite* getFrame() const { return _frame; }
    qx::NineSliceSprite* getInnerBox() const { return _inner; }
    qx::NineSliceSprite* getCoverBox() const { return _cover; }
    jewelLabel* getPriceLabel() const { return _priceLabel; }

protected:
    skinOneCell() = default;
    ~skinOneCell() override;
    bool init() override;

private:
    void removeBall();

    int _number = -1;
    qx::NineSliceSprite* _frame = nullptr;
    qx::ClippingNode* _panel = nullptr;
    qx::NineSliceSprite* _inner = nullptr;
    qx::NineSliceSprite* _cover = nullptr;
    spBall* _ball = nullptr; // a child of the panel; none while closed
    std::int32_t _price = 0;
    jewelLabel* _priceLabel = nullptr;
};
