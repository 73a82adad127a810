#pragma once
// A jewel count with the jewel icon: the player's jewels (value -1) or a fixed value such as
// a price. Scaled to at most 140 points wide (and at most 0.8).
#include "engine/scene/Node.h"
#include <cstdint>

namespace qx {
class Sprite;
}
class uiFontLabel;

class jewelLabel : public qx::Node {
public:
    // value -1: the player's jewels. dark: dark text for light backgrounds.
    static jewelLabel* create(std::int32_t value, bool dark);
    void refresh();
    void setValue(std::int32_t value);
    // Centred on the position (otherwise the pair ends at it).
    void setCentred(bool centred) {
        _centred = centred;
        refresh();
    }
    uiFontLabel* getNumberLabel() const { return _number; }

protected:
    jewelLabel() = default;
    using qx::Node::init;
    bool init(std::int32_t value, bool dark);

private:
    std::int32_t _value = -1;
    bool _centred = false;
    uiFontLabel* _number = nullptr; // a child
    qx::Sprite* _icon = nullptr;    // a child
};
