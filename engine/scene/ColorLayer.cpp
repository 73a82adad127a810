#include "engine/scene/ColorLayer.h"

namespace qx {

ColorLayer* ColorLayer::create() { return createWith<ColorLayer>(); }
ColorLayer* ColorLayer::create(const Color4B& color) { return createWith<ColorLayer>(color); }
ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    return createWith<ColorLayer>(color, width, height);
}

bool ColorLayer::init() { return init(Color4B(0, 0, 0, 0)); }

bool ColorLayer::init(const Color4B& color) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

bool ColorLayer::init(const Color4B& color, float width, float height) {
    if (!init(color)) return false;
    setContentSize(Size(width, height));
    return true;
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& transform) {
    const float w = _contentSize.width, h = _contentSize.height;
    if (w <= 0 || h <= 0) return;
    const Color4B c = premultiplied(_displayedColor, _displayedOpacity);
    // The white texture is 2x2: sampling its centre keeps filtering out of the picture.
    const Vertex quad[4] = {
        {{0, 0}, c, {0.5f, 0.5f}}, {{w, 0}, c, {0.5f, 0.5f}}, {{0, h}, c, {0.5f, 0.5f}}, {{w, h}, c, {0.5f, 0.5f}}};
    // Fully opaque, premultiplied blending gives the source itself: without blending the
    // rasteriser writes the pixels instead of reading and mixing every one of them.
    const BlendFunc blend = _blend == BlendFunc::kPremultiplied && c.a == 255 ? BlendFunc::kDisable : _blend;
    renderer.drawQuad(nullptr, nullptr, blend, quad, transform);
}

} // namespace qx
