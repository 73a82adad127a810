#pragma once
// The button of the list rows, 160 x 100 scaled 0.9, anchor (1, 0.5) (placed by its right
// edge). Two forms: the on/off switch of the option rows (an edge with "ON" or "OFF" inside)
// and the video button of the free-jewels row (a filled button with a film icon and "get
// jewels"; shown without its edge and untouchable while no video can be shown).
#include "_common/widgets/spriteButton.h"

namespace qx {
class Label;
class NineSliceSprite;
class Sprite;
} // namespace qx

class cellButton : public spriteButton {
public:
    static cellButton* createOnOff();
    // video true: the video form (false gives the switch form too).
    static cellButton* create(bool video);

    void setOn(bool on);
    bool isOn() const { return _on; }
    // Tints the button after the row colour c; returns the colour the row's texts take.
    qx::Color3B applyColor(const qx::Color3B& c);
    // Fits the label into 140 points: scaled down to 0.76 at least, otherwise wrapped and set
    // smaller until it is at most 50 points tall.
    void resetTextScale();

    bool isSwitch() const { return _switch; }
    bool isVideo() const { return _video; }
    qx::Label* getLabel() const { return _label; }
    qx::NineSliceSprite* getEdge() const { return _edge; }

protected:
    cellButton() = default;
    using spriteButton::init;
    bool init(bool video, bool isSwitch);

private:
    qx::NineSliceSprite* _background = nullptr; // the picture
    qx::NineSliceSprite* _highlight = nullptr;  // none in the switch form
    qx::NineSliceSprite* _edge = nullptr;
    qx::Label* _label = nullptr;
    qx::Sprite* _icon = nullptr; // none in the switch form
    bool _video = false, _switch = false, _on = false;
};
