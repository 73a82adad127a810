#pragma once
// A blinking hint: a text on a dark translucent rounded box of at least 440 x 90 points.
// The text waits 1 s, fades out over 2 s and back in over 0.5 s, for ever. The caller
// passes the localised text and places the hint (its anchor is the centre).
#include "engine/scene/Node.h"
#include <string>

namespace qx {
class Label;
}

class textMsgLabel : public qx::Node {
public:
    static textMsgLabel* create(const std::string& text);
    qx::Label* getLabel() const { return _label; }

protected:
    textMsgLabel() = default;
    using qx::Node::init;
    bool init(const std::string& text);

private:
    qx::Label* _label = nullptr;
};
