/*
 * Gathers filled shapes into shared position, colour and index arrays, split into chunks that each
 * fit one renderer batch. A shape method reserves its room through addShape, writes its positions
 * and adds its own indices to the pre-filled base; polygons are triangulated first. draw turns the
 * arrays into premultiplied vertices when the shapes or the displayed colour or opacity have
 * changed, then submits the chunks in order.
 */
#include "engine/scene/DrawNode.h"
#include "engine/base/Log.h"
#include <algorithm>
#include <cmath>

namespace qx {

namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)); }

// Ear clipping for a simple polygon. Emits indices into out (relative to points[0]).
// Works on either winding; degenerate (collinear, repeated) vertices are dropped; if no ear
// can be found (self-crossing outline) the rest is filled as a fan instead of looping.
void triangulate(const Vec2* p, std::size_t n, std::vector<std::size_t>& ring, std::uint16_t* out,
                 std::size_t& outCount) {
    outCount = 0;
    double area2 = 0;
    // Shoelace sum, twice the signed area; j trails i and starts at the last point to close the
    // outline. The square (0,0), (1,0), (1,1), (0,1) gives 2, and the reverse order gives -2.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        area2 += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
    // Multiplying by the sign makes a convex corner turn positive for both windings, so the tests
    // below need one form.
    const float sign = area2 >= 0 ? 1.f : -1.f;
    ring.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        ring[i] = i;
    // Has no bounds check: the caller's buffer must hold (n - 2) * 3 indices. That is enough
    // because each ear removes one vertex and the fan ends the work.
    auto emit = [&](std::size_t a, std::size_t b, std::size_t c) {
        out[outCount++] = static_cast<std::uint16_t>(a);
        out[outCount++] = static_cast<std::uint16_t>(b);
        out[outCount++] = static_cast<std::uint16_t>(c);
    };
    auto turn = [&](Vec2 a, Vec2 b, Vec2 c) { return sign * (b - a).cross(c - b); };
    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        bool clipped = false;
        // Stops at the first ear, since clipping changes its neighbours' corners; the outer loop
        // then scans the shorter ring afresh.
        for (std::size_t k = 0; k < m && !clipped; ++k) {
            std::size_t ia = ring[(k + m - 1) % m], ib = ring[k], ic = ring[(k + 1) % m];
            Vec2 a = p[ia], b = p[ib], c = p[ic];
            float t = turn(a, b, c);
            if (t <= 0) continue; // reflex or degenerate
            bool empty = true;
            for (std::size_t q = 0; q < m && empty; ++q) {
                std::size_t iq = ring[q];
                if (iq == ia || iq == ib || iq == ic) continue;
                Vec2 v = p[iq];
                // A repeated point lying on a corner must not count as inside, or outlines that
                // touch themselves there could have their ears blocked.
                if (v == a || v == b || v == c) continue;
                // Points on the triangle's border block the ear too, as the comparisons include
                // zero.
                if (sign * (b - a).cross(v - a) >= 0 && sign * (c - b).cross(v - b) >= 0 &&
                    sign * (a - c).cross(v - c) >= 0)
                    empty = false;
            }
            if (!empty) continue;
            emit(ia, ib, ic);
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
            clipped = true;
        }
        if (clipped) continue;
        // No ear: drop a degenerate vertex if there is one, else give up gracefully.
        bool dropped = false;
        for (std::size_t k = 0; k < m; ++k) {
            Vec2 a = p[ring[(k + m - 1) % m]], b = p[ring[k]], c = p[ring[(k + 1) % m]];
            // A vertex with no turn adds no area, so it goes without a triangle. The ring still
            // shrinks, which keeps the outer loop finite.
            if (turn(a, b, c) == 0) {
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
                dropped = true;
                break;
            }
        }
        if (dropped) continue;
        for (std::size_t k = 1; k + 1 < ring.size(); ++k)
            emit(ring[0], ring[k], ring[k + 1]);
        // Emptying the ring ends the loop and keeps the last-triangle step below from emitting
        // again.
        ring.clear();
    }
    // A three-point polygon comes straight here; a flat one emits nothing.
    if (ring.size() == 3 && turn(p[ring[0]], p[ring[1]], p[ring[2]]) != 0) emit(ring[0], ring[1], ring[2]);
}

} // namespace

DrawNode* DrawNode::create() { return createWith<DrawNode>(); }

void DrawNode::addShape(std::size_t vertexCount, std::size_t indexCount, const Color4F& color, Vec2*& positions,
                        std::uint16_t*& indices) {
    // A shape is never split, because its indices count from its chunk's first vertex. Only the
    // last chunk grows, which keeps the order in which shapes were added.
    if (_chunks.empty() || _chunks.back().vertexCount + vertexCount > Renderer::kMaxBatchVertices) {
        Chunk chunk;
        chunk.firstVertex = _positions.size();
        chunk.firstIndex = _indices.size();
        _chunks.push_back(chunk);
    }
    Chunk& chunk = _chunks.back();
    // Read before the count grows. A second rectangle in a chunk gets base 4, so its indices 0, 1,
    // 2, 2, 1, 3 end up as 4, 5, 6, 6, 5, 7.
    const std::size_t base = chunk.vertexCount;
    _positions.resize(_positions.size() + vertexCount);
    _colors.resize(_colors.size() + vertexCount, color);
    const std::size_t firstIndex = _indices.size();
    _indices.resize(firstIndex + indexCount);
    chunk.vertexCount += vertexCount;
    chunk.indexCount += indexCount;
    // Both pointers lead into vectors that the next addShape may reallocate, so the caller must
    // fill them before adding another shape.
    positions = _positions.data() + (_positions.size() - vertexCount);
    indices = _indices.data() + firstIndex;
    // Pre-filled with the shape's base in its chunk; callers add their shape-relative index.
    for (std::size_t i = 0; i < indexCount; ++i)
        indices[i] = static_cast<std::uint16_t>(base);
    _verticesDirty = true;
}

void DrawNode::drawSolidPolygon(const Vec2* points, std::size_t count, const Color4F& color) {
    if (!points || count < 3) return;
    // A polygon this large would not fit even an empty chunk.
    if (count > Renderer::kMaxBatchVertices) {
        QX_LOG_ERROR("render", "DrawNode polygon of %zu points is over the limit of %zu; not drawn", count,
                     Renderer::kMaxBatchVertices);
        return;
    }
    // Room for the most triangles possible. Dropped vertices can leave fewer, so the shape is
    // added only once the real count is known.
    std::vector<std::uint16_t> local((count - 2) * 3);
    std::size_t localCount = 0;
    triangulate(points, count, _earScratch, local.data(), localCount);
    if (localCount == 0) return;
    Vec2* pos;
    std::uint16_t* idx;
    addShape(count, localCount, color, pos, idx);
    std::copy(points, points + count, pos);
    for (std::size_t i = 0; i < localCount; ++i)
        idx[i] = static_cast<std::uint16_t>(idx[i] + local[i]);
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    Vec2* pos;
    std::uint16_t* idx;
    addShape(3, 3, color, pos, idx);
    pos[0] = a;
    pos[1] = b;
    pos[2] = c;
    for (std::uint16_t i = 0; i < 3; ++i)
        idx[i] = static_cast<std::uint16_t>(idx[i] + i);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2* pos;
    std::uint16_t* idx;
    addShape(4, 6, color, pos, idx);
    pos[0] = origin;
    pos[1] = {destination.x, origin.y};
    pos[2] = {origin.x, destination.y};
    pos[3] = destination;
    // Two triangles sharing the diagonal between corners 1 and 2.
    static const std::uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        idx[i] = static_cast<std::uint16_t>(idx[i] + kQuad[i]);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, unsigned segments, const Color4F& color) {
    if (radius <= 0) return;
    // The lower bound keeps the fan a real polygon; the upper one keeps its 4097 vertices well
    // within 16-bit indices.
    segments = std::clamp(segments, 3u, 4096u);
    Vec2* pos;
    std::uint16_t* idx;
    addShape(segments + 1, segments * 3, color, pos, idx);
    pos[0] = center;
    for (unsigned i = 0; i < segments; ++i) {
        float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        pos[i + 1] = {center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        idx[i * 3 + 0] = static_cast<std::uint16_t>(idx[i * 3 + 0]);
        idx[i * 3 + 1] = static_cast<std::uint16_t>(idx[i * 3 + 1] + 1 + i);
        // The remainder closes the circle: with 12 segments the last triangle uses rim vertices 12
        // and 1.
        idx[i * 3 + 2] = static_cast<std::uint16_t>(idx[i * 3 + 2] + 1 + (i + 1) % segments);
    }
}

// Radius 20 gives ceil(41.9) = 42 segments; radius 5 gives 11, raised to 12.
void DrawNode::drawDot(const Vec2& center, float radius, const Color4F& color) {
    // About 3 points of arc per segment, within bounds that look round at any size.
    unsigned segments = static_cast<unsigned>(std::clamp(std::ceil(2.f * kPi * radius / 3.f), 12.f, 256.f));
    drawSolidCircle(center, radius, segments, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Vec2 d = (to - from).normalized();
    // Without a direction there is no side to widen towards, so a zero-length segment draws
    // nothing.
    if (radius <= 0 || d == Vec2()) return;
    // The direction turned a quarter and scaled to the radius. From (0,0) to (10,0) with radius 2
    // it is (0,2), so the band runs from y = -2 to y = 2.
    Vec2 n{-d.y * radius, d.x * radius};
    Vec2* pos;
    std::uint16_t* idx;
    addShape(4, 6, color, pos, idx);
    pos[0] = from - n;
    pos[1] = to - n;
    pos[2] = from + n;
    pos[3] = to + n;
    static const std::uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        idx[i] = static_cast<std::uint16_t>(idx[i] + kQuad[i]);
}

void DrawNode::clear() {
    _positions.clear();
    _colors.clear();
    _indices.clear();
    _chunks.clear();
    _vertices.clear();
    _verticesDirty = false;
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform) {
    if (_chunks.empty()) return;
    // Vertices are kept between frames; a transform change alone needs no rebuild, as the
    // transform is passed at submission.
    if (_verticesDirty || _builtColor != _displayedColor || _builtOpacity != _displayedOpacity) {
        _vertices.resize(_positions.size());
        const float cr = _displayedColor.r / 255.f, cg = _displayedColor.g / 255.f, cb = _displayedColor.b / 255.f;
        const float opacity = _displayedOpacity / 255.f;
        for (std::size_t i = 0; i < _positions.size(); ++i) {
            const Color4F& c = _colors[i];
            const float a = clamp01(c.a) * opacity;
            _vertices[i].position = _positions[i];
            // Straight colour (1, 0.5, 0, 0.5) on an opaque white node becomes the bytes 128, 64,
            // 0, 128.
            _vertices[i].color = {toByte(c.r * cr * a), toByte(c.g * cg * a), toByte(c.b * cb * a), toByte(a)};
            _vertices[i].texCoord = {0.5f, 0.5f};
        }
        _builtColor = _displayedColor;
        _builtOpacity = _displayedOpacity;
        _verticesDirty = false;
    }
    for (const Chunk& chunk : _chunks) {
        // The vertex pointer starts at the chunk's first vertex, which is what the chunk's indices
        // count from.
        renderer.drawTriangles(nullptr, nullptr, _blend, _vertices.data() + chunk.firstVertex, chunk.vertexCount,
                               _indices.data() + chunk.firstIndex, chunk.indexCount, transform);
    }
}

} // namespace qx
