#pragma once
// The play-speed switch of the play field: the text "<TEXT_SPEED> x1.5" over five arrows that
// light up one after another, faster at higher speed. A tap cycles the speed 1.0 -> 1.5 ->
// 2.0 -> 1.0 (GameManager's play speed) and asks for an interstitial.
//
// getDur is what every animation of play goes through: the duration at play speed 1 divided
// by the current speed. refresh also sets the physics world's speed factor to twice the
// play speed.
#include "_common/widgets/spriteButton.h"

namespace qx {
class Label;
class Sprite;
} // namespace qx

class speedLabel : public spriteButton {
public:
    static speedLabel* create();

    // seconds / play speed (seconds unchanged when the stored speed is not positive).
    static float getDur(float seconds);

    // Shows the speed and sets the physics speed factor (2 x play speed).
    void refresh();
    // Moves the lit arrow on and schedules the next move (0.5 / (2 x speed - 1) seconds).
    void showArrow();
    // speed + 0.5, back to 1.0 above 2.0; then refresh.
    void speedUp();
    void refreshLocalize();
    int getLitArrow() const { return _litArrow; }
    qx::Label* getText() const { return _text; }

protected:
    speedLabel() = default;
    bool init();

private:
    qx::Label* _text = nullptr;  // a child
    qx::Sprite* _arrows[5] = {}; // children
    int _litArrow = -1;
};
