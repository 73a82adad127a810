#pragma once
// The window's frame and the design resolution, with show-all letterboxing: the whole
// design area is visible, scaled uniformly to fit, centred, with bars where the aspect
// ratios differ.
#include "engine/base/Types.h"

namespace qx {

class View {
public:
    // Size of the drawable surface in pixels (what GL renders to).
    void setFrameSize(Size pixels);
    const Size& getFrameSize() const { return _frameSize; }
    // Window coordinates of input may differ from drawable pixels (HiDPI); this is the
    // window size in the units input events arrive in.
    void setInputSize(Size windowUnits) { _inputSize = windowUnits; }
    const Size& getInputSize() const { return _inputSize.width > 0 ? _inputSize : _frameSize; }

    void setDesignResolution(Size points);
    const Size& getDesignResolution() const { return _designSize; }
    // Same as the design resolution (everything of it is visible with show-all).
    Size getVisibleSize() const { return _designSize; }

    // Drawable pixels per design point.
    float getScale() const { return _scale; }
    // The letterboxed viewport in drawable pixels (origin bottom-left).
    const Rect& getViewportRect() const { return _viewport; }

    // Window coordinates (origin top-left, y down, input units) -> design points (y up).
    Vec2 windowToDesign(Vec2 window) const;
    // The inverse: design points -> window coordinates (input units, origin top-left).
    Vec2 designToWindow(Vec2 design) const;
    // Design points -> drawable pixels (origin bottom-left).
    Vec2 designToPixels(Vec2 design) const;

private:
    void update();
    Size _frameSize{640, 1136};
    Size _inputSize;
    Size _designSize{640, 1136};
    float _scale = 1;
    Rect _viewport{0, 0, 640, 1136};
};

} // namespace qx
