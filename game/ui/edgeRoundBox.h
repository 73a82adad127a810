#pragma once
// The rounded box that frames buttons and panels: "round_box_16_40" in (20, 20, 20) at
// opacity 192, with a border ("round_edge_16_44") 4 points larger, centred behind the
// box's content. Sizes in design points.
#include "engine/scene/NineSliceSprite.h"

class edgeRoundBox : public qx::NineSliceSprite {
public:
    // Null when the sprite frames are missing (one error line from the engine).
    static edgeRoundBox* create(const qx::Size& size);
    // Resizes the box and its border and re-centres the border.
    void setSize(const qx::Size& size);
    const qx::Size& getSize() const { return getContentSize(); }
    // number 0: the border is hidden and the box keeps its colour (returned). Otherwise the
    // border shows a pale tint of the number's colour c, the box with darkFill becomes a
    // dark shade of c; returns c.
    qx::Color3B setColorWithNum(int number, bool darkFill);
    qx::NineSliceSprite* getBorder() const { return _border; }

protected:
    edgeRoundBox() = default;
    using qx::NineSliceSprite::init;
    bool init(const qx::Size& size);

private:
    qx::NineSliceSprite* _border = nullptr; // a child
};
