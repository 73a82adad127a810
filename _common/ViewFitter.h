#pragma once
// Fitting a view's design resolution to the screen's aspect, and turning it with the device.
#include "engine/base/Types.h"

namespace qx {
class View;
}

class ViewFitter {
public:
    // With frame F (taken in portrait orientation), design D and maximum M, a screen longer
    // than the design keeps D.width and gets the height F.height * D.width / F.width, capped
    // at M.height; otherwise the width becomes S * D.height / L (short and long side of F),
    // capped at M.width, and the height F.height * width / F.width. Not rounded. The result
    // is kept (getDesignResolution and its copy) and set on the view with show-all; in
    // landscape width and height are passed swapped. A frame with a zero side leaves the
    // design D. The view's frame is left as it is.
    void fit(qx::View& view, const qx::Size& design, const qx::Size& maximum, bool portrait);
    // In portrait the view's frame becomes short x long side and its design the kept
    // design's width x height; in landscape long x short and height x width.
    void applyOrientation(qx::View& view, bool portrait) const;

    // The result of the last fit (640 x 960 before).
    const qx::Size& getDesignResolution() const { return _design; }
    const qx::Size& getDesignResolutionCopy() const { return _designCopy; }
    // The view's frame size as the last fit saw it.
    const qx::Size& getFrameSize() const { return _frameSize; }
    // Back to the values before any fit.
    void reset();

private:
    qx::Size _frameSize;
    qx::Size _design{640, 960};
    qx::Size _designCopy{640, 960};
};
