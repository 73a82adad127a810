#pragma once
// FadeTo full opacity (255) from the opacity at start.
#include "engine/actions/FadeTo.h"

namespace qx {

class FadeIn : public FadeTo {
public:
    // Null on a negative or non-finite duration.
    static FadeIn* create(float durationSeconds);

    FadeIn* clone() const override;
    // A FadeOut of the same duration.
    FadeTo* reverse() const override;

protected:
    explicit FadeIn(float durationSeconds) : FadeTo(durationSeconds, 255) {}
};

} // namespace qx
