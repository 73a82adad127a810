/*
 * Turns quads and triangles into as few GL draw calls as it can. Each submission goes through
 * reserve, which settles texture and program and flushes the pending batch if the new geometry
 * cannot join it; vertices and rebased indices are then appended in system memory. flush issues
 * the frame's deferred clear, brings GL state up to date through applyState, uploads both arrays
 * and draws. Cached bindings save GL calls, so textures and programs report their changes through
 * glStateChanged. Frames run beginFrame, submissions, endFrame, and the shared programs, buffers
 * and white texture are created on first need.
 */
#include "engine/render/Renderer.h"
#include "engine/base/Log.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>

namespace qx {

// The source already carries its alpha, so it is added whole and only the destination is scaled,
// by 1 - alpha.
const BlendFunc BlendFunc::kPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::kAdditive{GL_ONE, GL_ONE};
// ONE, ZERO replaces the destination; applyState compares against this value and switches blending
// off instead of setting the factors.
const BlendFunc BlendFunc::kDisable{GL_ONE, GL_ZERO};

namespace {

// The renderer that the static functions act on: the one enabled last, or null once that one is
// disabled or destroyed.
Renderer* g_active = nullptr;
// Shared by every renderer so that a program never mistakes another renderer's projection
// for its own.
std::uint32_t g_projectionSerial = 0;
// Marks a cached binding as unknown. Zero would not do, because it is a real GL name (nothing
// bound) and would make applyState skip a bind that is needed.
constexpr std::uint32_t kUnknownName = 0xffffffffu;

const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Texel and vertex colour are both premultiplied, so their product is too: a half-opaque white
// texel (0.5 in all channels) under a half-opaque white vertex gives 0.25 in all channels.
const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Draws without a texture (colour layers, shapes, ribbons): no texel fetch per fragment, which
// on a software rasteriser is most of a fragment's cost.
const char* const kUntexturedVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
}
)";

// Reads no texture coordinate; the vertex layout still supplies one, and this program ignores it.
const char* const kUntexturedFragmentShader = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// The test uses the alpha after the vertex colour is multiplied in, so a node's opacity counts as
// well. Since it is <=, a threshold of 0 still drops fully transparent fragments. A discarded
// fragment writes neither colour nor stencil.
const char* const kAlphaTestFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    vec4 color = texture2D(u_texture, v_texCoord) * v_color;
    if (color.a <= u_alphaThreshold) discard;
    gl_FragColor = color;
}
)";

} // namespace

Color4B premultiplied(const Color3B& color, std::uint8_t opacity) {
    // Adding 127 before the division rounds to the nearest value instead of down: 3 at opacity 128
    // is 384 / 255 = 1.51, and (384 + 127) / 255 gives 2.
    auto mul = [opacity](std::uint8_t v) { return static_cast<std::uint8_t>((v * opacity + 127) / 255); };
    return {mul(color.r), mul(color.g), mul(color.b), opacity};
}

// The vectors are resized, not just reserved, because submissions write straight into existing
// elements and reserve compares against size(). 8192 vertices and 12288 indices both amount to
// 2048 quads.
Renderer::Renderer() {
    // Enough for a busy frame of quads without growing.
    _vertices.resize(8192);
    _indices.resize(12288);
}

Renderer::~Renderer() {
    if (_enabled) releaseResources();
    if (g_active == this) g_active = nullptr;
}

bool Renderer::isGLActive() { return g_active != nullptr; }

void Renderer::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    if (!enabled) {
        // Must run while _enabled is still true, as releaseResources makes no GL call once the
        // renderer is off.
        releaseResources();
        _enabled = false;
        if (g_active == this) g_active = nullptr;
        return;
    }
    _enabled = true;
    _resourcesFailed = false;
    g_active = this;
    // The context may be a different one from last time, so the stencil depth, the vertex layout
    // and all cached bindings count as unknown.
    _stencilBits = -1;
    _pipelineBound = false;
    resetStateCache();
}

// Does nothing once the default program exists or a creation has failed, so it is cheap to call
// from every getter and from reserve. Each created object is retained here and released in
// releaseResources.
void Renderer::ensureResources() {
    if (!_enabled || _defaultProgram || _resourcesFailed) return;
    if (!_vbo) glGenBuffers(1, &_vbo);
    if (!_ibo) glGenBuffers(1, &_ibo);
    if (!_white) {
        const std::uint8_t white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                               255, 255, 255, 255, 255, 255, 255, 255};
        // White multiplied by the vertex colour leaves that colour unchanged, which lets a
        // texture-sampling program draw untextured geometry.
        _white = Texture::createWithPremultipliedRGBA(white, 2, 2);
        if (_white) _white->retain();
    }
    _defaultProgram = ShaderProgram::create(kVertexShader, kFragmentShader);
    if (_defaultProgram) _defaultProgram->retain();
    if (!_alphaTestProgram) {
        _alphaTestProgram = ShaderProgram::create(kVertexShader, kAlphaTestFragmentShader);
        if (_alphaTestProgram) _alphaTestProgram->retain();
    }
    if (!_untexturedProgram) {
        _untexturedProgram = ShaderProgram::create(kUntexturedVertexShader, kUntexturedFragmentShader);
        if (_untexturedProgram) _untexturedProgram->retain();
    }
    if (!_defaultProgram || !_alphaTestProgram || !_untexturedProgram || !_white) {
        // Once per switch-on: retrying on every submission would only repeat the failure.
        _resourcesFailed = true;
        QX_LOG_ERROR("render", "the renderer's shared resources could not be created; nothing will be drawn");
    }
}

void Renderer::releaseResources() {
    // The counts go to zero first, so a glStateChanged call made while the objects below are
    // released finds no batch to draw with them.
    _vertexCount = _indexCount = 0;
    if (!_enabled) return;
    if (_white) {
        _white->release();
        _white = nullptr;
    }
    if (_defaultProgram) {
        _defaultProgram->release();
        _defaultProgram = nullptr;
    }
    if (_alphaTestProgram) {
        _alphaTestProgram->release();
        _alphaTestProgram = nullptr;
    }
    if (_untexturedProgram) {
        _untexturedProgram->release();
        _untexturedProgram = nullptr;
    }
    if (_vbo) {
        glDeleteBuffers(1, &_vbo);
        _vbo = 0;
    }
    if (_ibo) {
        glDeleteBuffers(1, &_ibo);
        _ibo = 0;
    }
    _programOverride = nullptr;
    _texture = nullptr;
    _program = nullptr;
    _stencilBits = -1;
    _pipelineBound = false;
    // A renderer that stays enabled may build everything again on its next use, even after an
    // earlier failure.
    _resourcesFailed = false;
    resetStateCache();
}

void Renderer::resetStateCache() {
    _boundTexture = kUnknownName;
    _boundProgram = kUnknownName;
    _blendKnown = false;
}

void Renderer::glStateChanged(const void* object) {
    Renderer* r = g_active;
    if (!r) return;
    // Draw what was submitted with it while it is unchanged.
    if (r->_indexCount && (r->_texture == object || r->_program == object)) r->flush();
    if (r->_programOverride == object) r->_programOverride = nullptr;
    // Creating, changing or deleting a texture or program moves GL bindings behind our back.
    r->resetStateCache();
}

// Like the two getters below, creates the shared resources on demand and returns null while the
// renderer is off or when creation failed.
Texture* Renderer::getWhiteTexture() {
    ensureResources();
    return _white;
}
ShaderProgram* Renderer::getDefaultProgram() {
    ensureResources();
    return _defaultProgram;
}
ShaderProgram* Renderer::getAlphaTestProgram() {
    ensureResources();
    return _alphaTestProgram;
}

// Asks GL once and keeps the answer; -1 means not asked yet, and switching the renderer on or
// releasing its resources brings that back.
int Renderer::getStencilBits() {
    if (!_enabled) return 0;
    if (_stencilBits < 0) {
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        _stencilBits = bits;
    }
    return _stencilBits;
}

void Renderer::beginFrame(const Rect& viewportPixels, const Size& frameSizePixels, const Size& designSize,
                          const Color4F& clearColor) {
    // Anything submitted but not flushed before this point is dropped, not carried into the new
    // frame.
    _drawCalls = 0;
    _vertexCount = _indexCount = 0;
    _texture = nullptr;
    _program = nullptr;
    _programOverride = nullptr;

    // An empty design size becomes 1 so that the projection never divides by zero.
    float w = designSize.width > 0 ? designSize.width : 1.f;
    float h = designSize.height > 0 ? designSize.height : 1.f;
    std::fill(std::begin(_projection), std::end(_projection), 0.f);
    // Column-major orthographic projection of (0..w, 0..h) onto clip space.
    _projection[0] = 2.f / w;
    // With a height of 600 the scale is 2 / 600 and the offset in element 13 is -1, so y = 0 lands
    // on -1 and y = 600 on +1, the bottom and top of clip space.
    _projection[5] = 2.f / h;
    _projection[10] = -1.f;
    _projection[12] = -1.f;
    _projection[13] = -1.f;
    _projection[15] = 1.f;
    // A new serial makes applyState upload this projection to each program the first time that
    // program is used in the frame.
    _projectionSerial = ++g_projectionSerial;

    if (!_enabled) return;
    ensureResources();
    resetStateCache();

    const GLint vx = static_cast<GLint>(std::lround(viewportPixels.origin.x));
    const GLint vy = static_cast<GLint>(std::lround(viewportPixels.origin.y));
    const GLsizei vw = static_cast<GLsizei>(std::lround(viewportPixels.size.width));
    const GLsizei vh = static_cast<GLsizei>(std::lround(viewportPixels.size.height));
    glViewport(vx, vy, vw, vh);
    // Whatever the host or a previous frame left behind.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DITHER);
    // glClear obeys the write masks and the scissor box, so these must be open before the deferred
    // clear runs. Code that narrows them later in the frame has to flush first.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    // The clear waits for the first draw: an opaque quad over the whole design area drawn
    // first only changes its colour (see foldIntoClear). A clear only of the colour: nothing
    // is drawn with a depth test, and a clipping node clears the stencil bit it uses before
    // it draws its mask; clearing buffers that nothing reads costs a software rasteriser a
    // pass over every pixel of them.
    _clearPending = true;
    _clearColor = clearColor;
    _designSize = Size(w, h);
    // Only where the design area fills the surface: a clear also paints the letterbox bars.
    _clearFoldable = vx == 0 && vy == 0 && vw == static_cast<GLsizei>(std::lround(frameSizePixels.width)) &&
                     vh == static_cast<GLsizei>(std::lround(frameSizePixels.height));

    // Done on every frame, whatever _pipelineBound says, since other code using the context may
    // have changed the buffers or attributes.
    bindPipeline();
}

// Called from flush alone. The flag drops before the clear, so it happens at most once per frame,
// and a frame without any submission is still cleared by the flush in endFrame.
void Renderer::clearIfPending() {
    if (!_clearPending) return;
    _clearPending = false;
    if (!_enabled) return;
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Tries to replace a full-screen background quad by a new clear colour. It works only while
// nothing is batched and the clear is still pending. After a success both still hold, so a second
// covering quad can fold too and its colour wins, as if it had been painted over the first.
bool Renderer::foldIntoClear(Texture* texture, ShaderProgram* program, BlendFunc blend, const Vertex quad[4],
                             const AffineTransform& t) {
    if (!_clearPending || !_clearFoldable || _indexCount || texture || program || _programOverride) return false;
    // With alpha 255, checked below, both modes simply overwrite the destination, which is what a
    // clear does. Additive blending would need the old colour.
    if (!(blend == BlendFunc::kDisable || blend == BlendFunc::kPremultiplied)) return false;
    const Color4B c = quad[0].color;
    for (int i = 0; i < 4; ++i) {
        const Color4B& v = quad[i].color;
        if (v.r != c.r || v.g != c.g || v.b != c.b || v.a != 255) return false;
    }
    Vec2 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = t.apply(quad[i].position);
    // An upright rectangle (corners bottom-left, bottom-right, top-left, top-right) that
    // holds the whole design area.
    constexpr float kEpsilon = 1e-3f;
    auto same = [](float a, float b) { return std::fabs(a - b) <= kEpsilon; };
    // Opposite corners must share their x or y. A quad turned by 90 degrees fails here even if it
    // covers the area, and is then drawn normally.
    if (!same(p[0].y, p[1].y) || !same(p[2].y, p[3].y) || !same(p[0].x, p[2].x) || !same(p[1].x, p[3].x)) return false;
    // Min and max accept mirrored quads. For an 800 x 600 design, a quad from -10 to 810 and -10
    // to 610 passes, while one starting at x = 1 fails because it would leave a strip uncovered.
    const float x0 = std::min(p[0].x, p[1].x), x1 = std::max(p[0].x, p[1].x);
    const float y0 = std::min(p[0].y, p[2].y), y1 = std::max(p[0].y, p[2].y);
    if (x0 > kEpsilon || y0 > kEpsilon || x1 < _designSize.width - kEpsilon || y1 < _designSize.height - kEpsilon)
        return false;
    _clearColor = Color4F(c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f);
    return true;
}

// The buffers are bound first because glVertexAttribPointer records the array buffer bound at that
// moment. Locations 0, 1 and 2 are position, colour and texture coordinate, so every program drawn
// here must use those locations. Colour bytes are normalised, 255 becoming 1.0.
void Renderer::bindPipeline() {
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, texCoord)));
    glActiveTexture(GL_TEXTURE0);
    _pipelineBound = true;
}

void Renderer::endFrame() {
    flush();
    _lastDrawCalls = _drawCalls;
    _programOverride = nullptr;
}

void Renderer::setProgramOverride(ShaderProgram* program) {
    // Setting the same program again keeps the batch whole. A real change flushes, which also
    // issues a pending clear, so no later quad of that frame can fold into it.
    if (program == _programOverride) return;
    flush();
    _programOverride = program;
}

void Renderer::setUniform(ShaderProgram* program, int location, float value) {
    if (!_enabled || !program || location < 0) return;
    // The pending batch may use this program and must be drawn with the old value. glUniform1f
    // acts on the current program, hence the switch below, recorded in _boundProgram so that
    // applyState stays in step.
    flush();
    if (program->getName() != _boundProgram) {
        glUseProgram(program->getName());
        _boundProgram = program->getName();
    }
    glUniform1f(location, value);
}

// Prepares the batch for one submission. Texture and program are in-out: null or overridden values
// are replaced by the ones really used. On true the buffers have room from _vertexCount and
// _indexCount on, and the caller writes there and advances the counts. Both counts and vector
// storage may change here, so callers must read offsets and pointers afterwards.
bool Renderer::reserve(Texture*& texture, ShaderProgram*& program, BlendFunc blend, std::size_t vertexCount,
                       std::size_t indexCount) {
    if (!_enabled || vertexCount == 0 || indexCount == 0) return false;
    if (vertexCount > kMaxBatchVertices) {
        QX_LOG_ERROR("render", "a draw of %zu vertices is over the limit of %zu; dropped", vertexCount,
                     kMaxBatchVertices);
        return false;
    }
    if (!_defaultProgram) {
        ensureResources();
        if (!_defaultProgram) return false;
    }
    // Untextured with the default look: the program without a texture (the white texture
    // stays bound, so that a program that does sample it still sees white).
    const bool untextured = !texture;
    if (!texture) texture = _white;
    if (_programOverride)
        program = _programOverride;
    else if (!program)
        program = untextured && _untexturedProgram ? _untexturedProgram : _defaultProgram;
    if (_indexCount && (texture != _texture || program != _program || !(blend == _blend))) flush();
    // Keeps the highest index at 65535, the most 16 bits hold: with 65534 vertices pending, a quad
    // would reach 65538, so the batch is drawn and the quad starts at vertex 0.
    if (_vertexCount + vertexCount > kMaxBatchVertices) flush();
    _texture = texture;
    _program = program;
    _blend = blend;
    // Doubling keeps regrowth rare: a full 8192 plus a quad grows to 16384. The larger of the two
    // sizes covers a single submission that needs more than double. Vertices already batched are
    // kept.
    if (_vertexCount + vertexCount > _vertices.size())
        _vertices.resize(std::max(_vertices.size() * 2, _vertexCount + vertexCount));
    if (_indexCount + indexCount > _indices.size())
        _indices.resize(std::max(_indices.size() * 2, _indexCount + indexCount));
    return true;
}

void Renderer::drawQuad(Texture* texture, ShaderProgram* program, BlendFunc blend, const Vertex quad[4]) {
    if (_enabled && foldIntoClear(texture, program, blend, quad, AffineTransform::identity())) return;
    if (!reserve(texture, program, blend, 4, 6)) return;
    std::copy(quad, quad + 4, _vertices.begin() + static_cast<std::ptrdiff_t>(_vertexCount));
    static const std::uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    // Takes the vertex count from before this quad as its base, so it must come before the count
    // is advanced.
    appendIndices(kQuad, 6, _vertexCount);
    _vertexCount += 4;
}

void Renderer::drawQuad(Texture* texture, ShaderProgram* program, BlendFunc blend, const Vertex quad[4],
                        const AffineTransform& t) {
    // The corners are tested after the transform, so a small quad scaled up to cover the design
    // area folds as well.
    if (_enabled && foldIntoClear(texture, program, blend, quad, t)) return;
    if (!reserve(texture, program, blend, 4, 6)) return;
    Vertex* out = _vertices.data() + _vertexCount;
    for (int i = 0; i < 4; ++i) {
        out[i].position = t.apply(quad[i].position);
        out[i].color = quad[i].color;
        out[i].texCoord = quad[i].texCoord;
    }
    static const std::uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    appendIndices(kQuad, 6, _vertexCount);
    _vertexCount += 4;
}

// Shifts indices that count from the submission's own first vertex to its place in the batch. The
// second quad of a batch has base 4, so 0 1 2 2 1 3 becomes 4 5 6 6 5 7. The sum fits 16 bits
// because reserve limits the batch.
void Renderer::appendIndices(const std::uint16_t* indices, std::size_t indexCount, std::size_t base) {
    std::uint16_t* out = _indices.data() + _indexCount;
    for (std::size_t i = 0; i < indexCount; ++i)
        out[i] = static_cast<std::uint16_t>(indices[i] + base);
    _indexCount += indexCount;
}

void Renderer::drawTriangles(Texture* texture, ShaderProgram* program, BlendFunc blend, const Vertex* vertices,
                             std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount) {
    drawTriangles(texture, program, blend, vertices, vertexCount, indices, indexCount, AffineTransform::identity());
}

void Renderer::drawTriangles(Texture* texture, ShaderProgram* program, BlendFunc blend, const Vertex* vertices,
                             std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount,
                             const AffineTransform& t) {
    // A count of zero passes this test and is then turned away quietly by reserve.
    if (!vertices || !indices || indexCount % 3 != 0) {
        QX_ASSERT(false, "drawTriangles needs vertices and whole triangles");
        return;
    }
    if (!reserve(texture, program, blend, vertexCount, indexCount)) return;
    // An index past the vertices would read another node's vertices (or past the buffer).
    for (std::size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            QX_LOG_ERROR("render", "drawTriangles: index %u out of %zu vertices; dropped", unsigned(indices[i]),
                         vertexCount);
            // The counts have not moved yet, so nothing of this submission stays in the batch and
            // the next one reuses the space.
            return;
        }
    }
    Vertex* out = _vertices.data() + _vertexCount;
    // Untransformed vertices are copied in one go instead of being multiplied one by one.
    if (t == AffineTransform::identity()) {
        std::copy(vertices, vertices + vertexCount, out);
    } else {
        for (std::size_t i = 0; i < vertexCount; ++i) {
            out[i].position = t.apply(vertices[i].position);
            out[i].color = vertices[i].color;
            out[i].texCoord = vertices[i].texCoord;
        }
    }
    appendIndices(indices, indexCount, _vertexCount);
    _vertexCount += vertexCount;
}

// Issues only the GL calls whose state differs from the cache. The program comes first because the
// projection upload below goes to whichever program is current.
void Renderer::applyState() {
    ShaderProgram* program = _program;
    if (program->getName() != _boundProgram) {
        glUseProgram(program->getName());
        _boundProgram = program->getName();
    }
    // Uniform values stay with their program, so a matching serial means this projection is
    // already there.
    if (program->_projectionSerial != _projectionSerial) {
        if (program->getMvpLocation() >= 0) glUniformMatrix4fv(program->getMvpLocation(), 1, GL_FALSE, _projection);
        program->_projectionSerial = _projectionSerial;
    }
    std::uint32_t texName = _texture ? _texture->getName() : 0;
    if (texName != _boundTexture) {
        glBindTexture(GL_TEXTURE_2D, texName);
        _boundTexture = texName;
    }
    if (!_blendKnown || !(_blend == _boundBlend)) {
        // After resetStateCache the old blend state is unknown, so blending is enabled again even
        // if it may already be on.
        bool wasOn = _blendKnown && !(_boundBlend == BlendFunc::kDisable);
        if (_blend == BlendFunc::kDisable) {
            glDisable(GL_BLEND);
        } else {
            if (!wasOn) glEnable(GL_BLEND);
            glBlendFunc(_blend.src, _blend.dst);
        }
        _boundBlend = _blend;
        _blendKnown = true;
    }
}

void Renderer::flush() {
    // Whoever flushes is about to draw or to change GL state: the frame's clear goes first.
    clearIfPending();
    if (_indexCount == 0) {
        _vertexCount = 0;
        return;
    }
    if (!_enabled || !_program) {
        _vertexCount = _indexCount = 0;
        return;
    }
    // Needed when drawing starts outside beginFrame or after the buffers were released. The
    // uploads below go to whichever buffers are bound.
    if (!_pipelineBound) bindPipeline();
    applyState();
    // Re-specifying the whole store each time lets the driver hand out fresh memory instead
    // of waiting for (or, on llvmpipe, flushing) draws that still read the previous batch.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertexCount * sizeof(Vertex)), _vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indexCount * sizeof(std::uint16_t)), _indices.data(),
                 GL_STREAM_DRAW);
    // With an element buffer bound, the null pointer is an offset: indices are read from the
    // buffer's start.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_indexCount), GL_UNSIGNED_SHORT, nullptr);
    ++_drawCalls;
    _vertexCount = _indexCount = 0;
}

} // namespace qx
