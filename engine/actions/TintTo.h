#pragma once
// Changes the target's colour (Node::setColor) to a colour over a duration, channel by
// channel from the colour at start, rounded to the nearest value.
#include "engine/actions/ActionInterval.h"

namespace qx {

class TintTo : public ActionInterval {
public:
    // Null on a negative or non-finite duration.
    static TintTo* create(float durationSeconds, const Color3B& color);
    static TintTo* create(float durationSeconds, std::uint8_t r, std::uint8_t g, std::uint8_t b);

    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo(float durationSeconds, const Color3B& color) : ActionInterval(durationSeconds), _to(color) {}

    Color3B _to;
    Color3B _from;
};

} // namespace qx
