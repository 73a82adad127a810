#pragma once
// The best result of the menus: the "best_mark" crown and the best score in the bitmap
// font, centred on the node's position, with "<TEXT_PERFECT>: 12" 44 points below when the
// best perfect count is above 0. Scaled to at most 350 points wide (and at most 0.8).
// Hidden while the best score is 0. dark: dark colours for the light panel of the game-over screen.
#include "engine/scene/Node.h"

namespace qx {
class Label;
class Sprite;
} // namespace qx
class uiFontLabel;

class bestScore : public qx::Node {
public:
    // Null when the number font cannot be loaded.
    static bestScore* create(bool dark);
    // Shows the stored best score and lays the widget out again.
    void refresh();
    // Width of the crown and the number before the widget's scale.
    float getShownWidth() const { return _width; }
    uiFontLabel* getNumberLabel() const { return _number; }
    qx::Label* getPerfectLabel() const { return _perfect; }

protected:
    bestScore() = default;
    using qx::Node::init;
    bool init(bool dark);

private:
    qx::Sprite* _mark = nullptr;    // a child; null when the frame is missing
    uiFontLabel* _number = nullptr; // a child
    qx::Label* _perfect = nullptr;  // a child, only with a best perfect count
    float _width = 0;
};
