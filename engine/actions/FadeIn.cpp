/*
 * Supplies only creation and copies; FadeTo does the fading.
 */
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"

namespace qx {

FadeIn* FadeIn::create(float durationSeconds) {
    if (!checkDuration(durationSeconds, "FadeIn")) return nullptr;
    auto* action = new FadeIn(durationSeconds);
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const { return FadeIn::create(_duration); }
// Ends at 0, not at the opacity this fade started from.
FadeTo* FadeIn::reverse() const { return FadeOut::create(_duration); }

} // namespace qx
