/*
 * Works out the window size and the design resolution from a screen or window size and passes
 * valid sizes on to the view, frame and input size each checked on its own.
 */
#include "platform/desktop/WindowLayout.h"
#include "engine/core/View.h"
#include <algorithm>
#include <cmath>

namespace qx::desktop {

Size WindowLayout::defaultWindowSize(Size usable) {
    float h = std::floor(usable.height * 0.9f);
    float w = std::round(h * kDesignWidth / kMinDesignHeight);
    if (usable.width > 0 && w > usable.width) {
        w = usable.width;
        h = std::round(w * kMinDesignHeight / kDesignWidth);
    }
    return {std::max(w, 1.f), std::max(h, 1.f)};
}

Size WindowLayout::designResolutionFor(Size window) {
    if (window.width <= 0 || window.height <= 0) return {kDesignWidth, kMinDesignHeight};
    float h = std::round(kDesignWidth * window.height / window.width);
    // A 500 x 1000 window gives 1280; a 1280 x 800 one gives 400, raised to 1136.
    return {kDesignWidth, std::clamp(h, kMinDesignHeight, kMaxDesignHeight)};
}

void WindowLayout::applyToView(View& view, Size windowUnits, Size drawablePixels) {
    if (drawablePixels.width > 0 && drawablePixels.height > 0) view.setFrameSize(drawablePixels);
    if (windowUnits.width > 0 && windowUnits.height > 0) view.setInputSize(windowUnits);
}

} // namespace qx::desktop
