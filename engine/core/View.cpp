/*
 * Fits the design area into the frame and converts points between window, pixel and design
 * coordinates. Changing either size recomputes the scale and viewport that all conversions share.
 */
#include "engine/core/View.h"
#include <algorithm>

namespace qx {

void View::setFrameSize(Size pixels) {
    _frameSize = pixels;
    update();
}
void View::setDesignResolution(Size points) {
    _designSize = points;
    update();
}

void View::update() {
    // A zero or negative size falls back to scale 1, which keeps windowToDesign from dividing by
    // zero.
    if (_designSize.width <= 0 || _designSize.height <= 0 || _frameSize.width <= 0 || _frameSize.height <= 0) {
        _scale = 1;
        _viewport = Rect(0, 0, _frameSize.width, _frameSize.height);
        return;
    }
    // The smaller ratio makes both sides fit: a 640 x 1136 design in a 1280 x 1136 frame gets
    // min(2, 1) = 1 and bars 320 pixels wide left and right.
    _scale = std::min(_frameSize.width / _designSize.width, _frameSize.height / _designSize.height);
    float w = _designSize.width * _scale, h = _designSize.height * _scale;
    _viewport = Rect((_frameSize.width - w) * 0.5f, (_frameSize.height - h) * 0.5f, w, h);
}

Vec2 View::windowToDesign(Vec2 window) const {
    const Size& in = getInputSize();
    // Input units to drawable pixels (HiDPI windows report input in smaller units).
    float sx = in.width > 0 ? _frameSize.width / in.width : 1;
    float sy = in.height > 0 ? _frameSize.height / in.height : 1;
    // Window y runs down and pixel y up, so y is scaled to pixels first and then flipped against
    // the frame height.
    Vec2 px{window.x * sx, _frameSize.height - window.y * sy};
    return {(px.x - _viewport.getMinX()) / _scale, (px.y - _viewport.getMinY()) / _scale};
}

Vec2 View::designToWindow(Vec2 design) const {
    const Size& in = getInputSize();
    float sx = in.width > 0 ? _frameSize.width / in.width : 1;
    float sy = in.height > 0 ? _frameSize.height / in.height : 1;
    Vec2 px = designToPixels(design);
    return {px.x / sx, (_frameSize.height - px.y) / sy};
}

Vec2 View::designToPixels(Vec2 design) const {
    return {_viewport.getMinX() + design.x * _scale, _viewport.getMinY() + design.y * _scale};
}

} // namespace qx
