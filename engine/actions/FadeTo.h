#pragma once
// Changes the target's opacity (Node::setOpacity, 0..255) to a value over a duration, from the
// opacity at start, rounded to the nearest value.
#include "engine/actions/ActionInterval.h"

namespace qx {

class FadeTo : public ActionInterval {
public:
    // Null on a negative or non-finite duration.
    static FadeTo* create(float durationSeconds, std::uint8_t opacity);

    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float durationSeconds, std::uint8_t opacity) : ActionInterval(durationSeconds), _to(opacity) {}

    std::uint8_t _to;
    std::uint8_t _from = 255;
};

} // namespace qx
