#pragma once
// Window size and design resolution of the desktop host: a portrait window of aspect
// 640:1136, letterboxed (show-all) into the View.
#include "engine/base/Types.h"

namespace qx {
class View;
}

namespace qx::desktop {

class WindowLayout {
public:
    static constexpr float kDesignWidth = 640;
    // The reference height of the design area and the lower bound of its height: wider
    // windows get bars at the sides rather than a shorter play field.
    static constexpr float kMinDesignHeight = 1136;
    static constexpr float kMaxDesignHeight = 2048;

    // The window size (window units) for a screen whose usable area is usable: 90 % of its
    // height at aspect 640:1136, narrowed to the usable width when that is smaller (the
    // height then follows the aspect). At least 1 x 1.
    static Size defaultWindowSize(Size usable);

    // The design resolution for a window of this size: 640 points wide and as high as the
    // window's aspect gives, rounded, within [kMinDesignHeight, kMaxDesignHeight]. An empty
    // window gives 640 x 1136.
    static Size designResolutionFor(Size window);

    // Hands the sizes to the view: frame size = drawable pixels (what GL renders to), input
    // size = window units (what mouse and touch coordinates arrive in). They differ on HiDPI
    // screens. Sizes <= 0 are ignored (a minimised window reports 0 x 0).
    static void applyToView(View& view, Size windowUnits, Size drawablePixels);
};

} // namespace qx::desktop
