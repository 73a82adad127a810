/*
 * Computes a design resolution matching the screen's aspect and applies it to a view. fit stores
 * its result in portrait terms, and applyOrientation reuses that when the device turns, so fit
 * should run first; otherwise the 640 x 960 default applies.
 */
#include "_common/ViewFitter.h"
#include "engine/base/Log.h"
#include "engine/core/View.h"
#include <algorithm>
#include <utility>

void ViewFitter::fit(qx::View& view, const qx::Size& design, const qx::Size& maximum, bool portrait) {
    qx::Size f = view.getFrameSize();
    // Brings a landscape frame into portrait terms for the calculation; the second swap restores
    // it before it is stored.
    if (!portrait) std::swap(f.width, f.height);
    const float longSide = std::max(f.width, f.height), shortSide = std::min(f.width, f.height);
    qx::Size d = design;
    if (shortSide > 0 && design.width > 0) {
        // With design 640 x 960 (1.5), a 1080 x 2160 frame has ratio 2 and gets 640 x 1280; a 1536
        // x 2048 frame has 1.33 and gets 720 x 960, if the maximum allows.
        if (longSide / shortSide > design.height / design.width) {
            d.width = design.width;
            d.height = std::min(f.height * design.width / f.width, maximum.height);
        } else {
            d.width = std::min(shortSide * design.height / longSide, maximum.width);
            d.height = f.height * d.width / f.width;
        }
    } else {
        QX_LOG_ERROR("platform", "view frame %gx%g has an empty side; keeping the design size", f.width, f.height);
    }
    if (!portrait) std::swap(f.width, f.height);
    _frameSize = f;
    _design = d;
    _designCopy = d;
    view.setDesignResolution(portrait ? d : qx::Size(d.height, d.width));
}

void ViewFitter::applyOrientation(qx::View& view, bool portrait) const {
    const qx::Size f = view.getFrameSize();
    const float longSide = std::max(f.width, f.height), shortSide = std::min(f.width, f.height);
    if (portrait) {
        view.setFrameSize(qx::Size(shortSide, longSide));
        view.setDesignResolution(qx::Size(_designCopy.width, _designCopy.height));
    } else {
        view.setFrameSize(qx::Size(longSide, shortSide));
        view.setDesignResolution(qx::Size(_designCopy.height, _designCopy.width));
    }
}

void ViewFitter::reset() {
    _frameSize = qx::Size();
    _design = _designCopy = qx::Size(640, 960);
}
