#include "engine/scene/ClippingNode.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include <GLES2/gl2.h>
#include <algorithm>

namespace qx {

namespace {
// Clipping nodes being drawn right now; level n owns stencil bit n.
int g_stencilLevel = 0;
} // namespace

ClippingNode* ClippingNode::create() { return createWith<ClippingNode>(); }
ClippingNode* ClippingNode::create(Node* stencil) { return createWith<ClippingNode>(stencil); }

bool ClippingNode::init() { return true; }

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    if (_stencil && _stencil->isRunning()) _stencil->onExit();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil.get()) return;
    QX_ASSERT(!stencil || stencil->getParent() == nullptr, "a stencil node must not have a parent");
    if (_stencil && _stencil->isRunning()) _stencil->onExit();
    _stencil = stencil;
    if (_stencil && _running) _stencil->onEnter();
}

void ClippingNode::setAlphaThreshold(float threshold) { _alphaThreshold = std::clamp(threshold, 0.f, 1.f); }

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil && !_stencil->isRunning()) _stencil->onEnter();
}

void ClippingNode::onExit() {
    if (_stencil && _stencil->isRunning()) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    Node::cleanup();
    if (_stencil) _stencil->cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!_visible) return;
    if (!_stencil || !renderer.isEnabled()) {
        Node::visit(renderer, parentTransform);
        return;
    }
    const int level = g_stencilLevel;
    if (level >= renderer.getStencilBits()) {
        if (!_reportedTooDeep) {
            QX_LOG_ERROR("render", "clipping nested %d deep, the framebuffer has %d stencil bits; drawn unclipped",
                         level + 1, renderer.getStencilBits());
            _reportedTooDeep = true;
        }
        Node::visit(renderer, parentTransform);
        return;
    }
    const GLuint bit = 1u << level;
    const GLuint withOuter = bit | (bit - 1); // this level and every enclosing one

    // Stencil state applies to whole draw calls: nothing pending may be drawn under it.
    renderer.flush();
    if (level == 0) glEnable(GL_STENCIL_TEST);
    // Reset this level's bit (only it: the write mask protects the enclosing levels).
    glStencilMask(bit);
    glClearStencil(_inverted ? static_cast<GLint>(bit) : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // The stencil's fragments never reach the colour buffer; each one sets (or, inverted,
    // clears) this level's bit.
    glStencilFunc(GL_NEVER, bit, bit);
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    ShaderProgram* previousOverride = renderer.getProgramOverride();
    if (_alphaThreshold < 1.f) {
        ShaderProgram* alphaTest = renderer.getAlphaTestProgram();
        if (alphaTest) {
            renderer.setUniform(alphaTest, alphaTest->getUniformLocation("u_alphaThreshold"), _alphaThreshold);
            renderer.setProgramOverride(alphaTest);
        }
    }
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    _stencil->visit(renderer, world);
    renderer.flush();
    renderer.setProgramOverride(previousOverride);

    // Children draw where this level and all enclosing levels have their bits set.
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, withOuter, withOuter);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    g_stencilLevel = level + 1;
    Node::visit(renderer, parentTransform);
    renderer.flush();
    g_stencilLevel = level;

    if (level == 0) {
        glDisable(GL_STENCIL_TEST);
    } else {
        const GLuint outer = bit - 1;
        glStencilFunc(GL_EQUAL, outer, outer);
    }
    glStencilMask(0xff);
}

} // namespace qx
