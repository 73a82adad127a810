#pragma once
// The batching renderer on OpenGL ES 2.0.
//
// Nodes submit triangles in draw order with world-space (design point) positions. Consecutive
// submissions that share texture, program and blend mode go into one draw call; anything that
// changes other GL state (stencil, viewport) calls flush() first. Colours are premultiplied
// by alpha, as are textures (premultiplied on upload).
//
// Indices are 16-bit: a batch holds at most kMaxBatchVertices vertices and is flushed before a
// submission would pass that. One submission larger than that is dropped with an error.
//
// With the renderer off (logic tests, --no-render) no GL call is made and submissions are
// dropped; textures still know their sizes. Switching the renderer on does not upload textures
// that were loaded while it was off: empty TextureCache and SpriteFrameCache first.
#include "engine/base/Types.h"
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

class Texture;
class ShaderProgram;

struct Tex2F {
    float u = 0, v = 0;
};

// 20 bytes: position, premultiplied colour, texture coordinate.
struct Vertex {
    Vec2 position;
    Color4B color;
    Tex2F texCoord;
};

// GL blend factors (GL_ONE, GL_ONE_MINUS_SRC_ALPHA, ...).
struct BlendFunc {
    std::uint32_t src, dst;
    constexpr bool operator==(const BlendFunc&) const = default;
    static const BlendFunc kPremultiplied; // ONE, ONE_MINUS_SRC_ALPHA (the default)
    static const BlendFunc kAdditive;      // ONE, ONE
    static const BlendFunc kDisable;       // ONE, ZERO
};

// Premultiplies a colour and opacity into a vertex colour.
Color4B premultiplied(const Color3B& color, std::uint8_t opacity);

class Renderer {
public:
    static constexpr std::size_t kMaxBatchVertices = 65536;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // On: needs a current GL ES 2 context. Off: no GL at all.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // Starts a frame: viewport in drawable pixels, projection of the design area (0..width,
    // 0..height, y up) into it, and a clear of the whole surface's colour. Depth and stencil
    // are left alone: nothing draws with depth, and ClippingNode clears its stencil bit.
    // The clear is made at the first flush; when the design area fills the surface, an
    // opaque one-colour untextured quad over all of it submitted before anything else
    // becomes the clear's colour instead of being drawn (a background costs no fill).
    void beginFrame(const Rect& viewportPixels, const Size& frameSizePixels, const Size& designSize,
                    const Color4F& clearColor);
    // Flushes and finishes the frame; the frame's draw calls become getDrawCalls().
    void endFrame();

    // Quad corners in order bottom-left, bottom-right, top-left, top-right.
    // A null program draws with the default one; a null texture draws the vertex colours
    // (as with the white texture), with a program that samples no texture unless a program
    // is given or overridden.
    void drawQuad(Texture* texture, ShaderProgram* program, BlendFunc blend, const Vertex quad[4]);
    // Same, with local positions mapped through transform on the way into the batch.
    void drawQuad(Texture* texture, ShaderProgram* program, BlendFunc blend, const Vertex quad[4],
                  const AffineTransform& transform);
    // Indexed triangles; indices refer to vertices[0..vertexCount).
    void drawTriangles(Texture* texture, ShaderProgram* program, BlendFunc blend, const Vertex* vertices,
                       std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount);
    void drawTriangles(Texture* texture, ShaderProgram* program, BlendFunc blend, const Vertex* vertices,
                       std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount,
                       const AffineTransform& transform);
    // Sends the pending batch to GL.
    void flush();

    // While set, every submission uses this program instead of its own (stencil masks draw
    // with the alpha-test program). Null restores normal drawing.
    void setProgramOverride(ShaderProgram* program);
    ShaderProgram* getProgramOverride() const { return _programOverride; }
    // Flushes, makes program current and sets a float uniform (no-op when off or location < 0).
    void setUniform(ShaderProgram* program, int location, float value);

    // Draw calls of the last finished frame, and of the frame in progress.
    unsigned getDrawCalls() const { return _lastDrawCalls; }
    unsigned getDrawCallsThisFrame() const { return _drawCalls; }
    // Stencil bits of the current framebuffer (0 while off).
    int getStencilBits();

    // Shared resources (created with the renderer, null while off).
    Texture* getWhiteTexture();
    ShaderProgram* getDefaultProgram();
    // Like the default, but discards fragments with alpha <= the float uniform
    // u_alphaThreshold (stencil masks).
    ShaderProgram* getAlphaTestProgram();

    // Frees GL objects (before the context goes away).
    void releaseResources();

    // Texture and ShaderProgram call it before they change GL bindings or delete a GL object:
    // a pending batch that uses object is drawn first, and the cache of bindings is dropped
    // (a deleted name may come back for another object).
    static void glStateChanged(const void* object);
    // True while some renderer is on: textures and programs create GL objects only then.
    static bool isGLActive();

private:
    void ensureResources();
    void resetStateCache();
    void applyState();
    void bindPipeline();
    bool reserve(Texture*& texture, ShaderProgram*& program, BlendFunc blend, std::size_t vertexCount,
                 std::size_t indexCount);
    void appendIndices(const std::uint16_t* indices, std::size_t indexCount, std::size_t base);
    void clearIfPending();
    // True when the quad only changes the pending clear (see beginFrame).
    bool foldIntoClear(Texture* texture, ShaderProgram* program, BlendFunc blend, const Vertex quad[4],
                       const AffineTransform& transform);

    bool _enabled = false;
    bool _pipelineBound = false;
    bool _resourcesFailed = false;
    // State of the pending batch.
    Texture* _texture = nullptr;
    ShaderProgram* _program = nullptr;
    BlendFunc _blend = BlendFunc::kPremultiplied;
    ShaderProgram* _programOverride = nullptr;
    // Used part of the batch buffers; the vectors only grow.
    std::vector<Vertex> _vertices;
    std::vector<std::uint16_t> _indices;
    std::size_t _vertexCount = 0, _indexCount = 0;
    unsigned _drawCalls = 0, _lastDrawCalls = 0;
    bool _clearPending = false, _clearFoldable = false;
    Color4F _clearColor;
    Size _designSize;
    float _projection[16] = {};
    std::uint32_t _projectionSerial = 1;
    // What GL has bound (0 / unknown after resetStateCache).
    std::uint32_t _boundTexture = 0, _boundProgram = 0;
    BlendFunc _boundBlend = {0, 0};
    bool _blendKnown = false;
    int _stencilBits = -1;
    std::uint32_t _vbo = 0, _ibo = 0;
    Texture* _white = nullptr;
    ShaderProgram* _defaultProgram = nullptr;
    ShaderProgram* _alphaTestProgram = nullptr;
    ShaderProgram* _untexturedProgram = nullptr;
};

} // namespace qx
