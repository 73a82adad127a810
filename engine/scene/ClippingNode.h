#pragma once
// Draws its children only where its stencil node draws (or, inverted, only where it does not),
// with the GL stencil buffer.
//
// The stencil node is not a child: it is drawn in this node's space, only into the stencil,
// and it enters and leaves the scene with this node. With an alpha threshold below 1 the
// stencil is drawn with the alpha-test program, so only its pixels with alpha above the
// threshold mask (a sprite's transparent parts do not); at 1 (the default) every pixel it
// covers masks. Clipping nodes nest: each level uses one stencil bit, so up to the
// framebuffer's stencil bits (8) levels; deeper ones draw unclipped with one error line.
// Without a stencil node the children draw unclipped.
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace qx {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return _stencil.get(); }
    // In [0, 1]; default 1.
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    ClippingNode() = default;
    ~ClippingNode() override;
    bool init() override;
    bool init(Node* stencil);

private:
    RefPtr<Node> _stencil;
    float _alphaThreshold = 1.f;
    bool _inverted = false;
    bool _reportedTooDeep = false;
};

} // namespace qx
