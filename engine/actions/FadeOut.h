#pragma once
// FadeTo transparent (0) from the opacity at start.
#include "engine/actions/FadeTo.h"

namespace qx {

class FadeOut : public FadeTo {
public:
    // Null on a negative or non-finite duration.
    static FadeOut* create(float durationSeconds);

    FadeOut* clone() const override;
    // A FadeIn of the same duration.
    FadeTo* reverse() const override;

protected:
    explicit FadeOut(float durationSeconds) : FadeTo(durationSeconds, 0) {}
};

} // namespace qx
