#pragma once
// A layer filled with one colour over its content size (default: the visible design area).
// The colour's alpha is the node's opacity, so it fades and cascades like any node. At full
// opacity with the default (premultiplied) blending it is drawn without blending: the same
// picture, cheaper.
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace qx {

class ColorLayer : public Layer {
public:
    // Transparent black.
    static ColorLayer* create();
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);

    void setBlendFunc(BlendFunc blend) { _blend = blend; }
    BlendFunc getBlendFunc() const { return _blend; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    ColorLayer() = default;
    bool init() override;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);

private:
    BlendFunc _blend = BlendFunc::kPremultiplied;
};

} // namespace qx
