/*
 * Supplies only creation and copies; FadeTo does the fading.
 */
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeIn.h"

namespace qx {

FadeOut* FadeOut::create(float durationSeconds) {
    if (!checkDuration(durationSeconds, "FadeOut")) return nullptr;
    auto* action = new FadeOut(durationSeconds);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const { return FadeOut::create(_duration); }
// Ends at 255, not at the opacity this fade started from.
FadeTo* FadeOut::reverse() const { return FadeIn::create(_duration); }

} // namespace qx
