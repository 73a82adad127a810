/*
 * Fades a node's colour from the one read at start to a fixed one, blending each channel
 * separately in float.
 */
#include "engine/actions/TintTo.h"
#include <cmath>

namespace qx {

namespace {
std::uint8_t mix(std::uint8_t from, std::uint8_t to, float t) {
    // The difference is taken in float so that a falling channel works: 200 to 100 at t = 0.25
    // gives 175. Rounding matters too, as the cast alone would cut 127.5 to 127 instead of giving
    // 128.
    return static_cast<std::uint8_t>(std::lround(from + (static_cast<float>(to) - from) * t));
}
} // namespace

TintTo* TintTo::create(float durationSeconds, const Color3B& color) {
    if (!checkDuration(durationSeconds, "TintTo")) return nullptr;
    auto* action = new TintTo(durationSeconds, color);
    action->autorelease();
    return action;
}

TintTo* TintTo::create(float durationSeconds, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return create(durationSeconds, Color3B(r, g, b));
}

TintTo* TintTo::clone() const { return TintTo::create(_duration, _to); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (t >= 1.f) {
        _target->setColor(_to);
        return;
    }
    _target->setColor(Color3B(mix(_from.r, _to.r, t), mix(_from.g, _to.g, t), mix(_from.b, _to.b, t)));
}

} // namespace qx
