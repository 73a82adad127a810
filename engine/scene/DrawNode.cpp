/*
 * Shapes are appended to two flat arrays, positions and 16-bit indices, and become coloured
 * vertices only when drawn. A shape is written past the used end of the storage and committed,
 * which advances the counts, fills or opens a chunk and notes a change of colour. Polygons first
 * pass through the fill object, which either cuts them between their own points in place or leaves
 * them to the slower path with extra corners. Drawing rebuilds the vertices when shapes or the
 * displayed colour or opacity changed, then submits one batch per chunk. Pointers into the storage
 * last only until the next reservation.
 */
#include "engine/scene/DrawNode.h"
#include "engine/base/Log.h"
#include <algorithm>
#include <cmath>

namespace qx {

namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Rounds to nearest rather than down: 0.5 gives 127.5 and so 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)); }

} // namespace

DrawNode* DrawNode::create() { return createWith<DrawNode>(); }

// Resizing keeps the contents but may move them, so take pointers into the storage after this
// call. From empty, 4 vertices make room for 68; the next growth gives at least 136.
void DrawNode::growRoom(std::size_t vertexCount, std::size_t indexCount) {
    // Twice the room when short: a drawing rebuilt every frame settles at its largest.
    if (_vertexCount + vertexCount > _positions.size())
        _positions.resize(std::max(_positions.size() * 2, _vertexCount + vertexCount + 64));
    if (_indexCount + indexCount > _indices.size())
        _indices.resize(std::max(_indices.size() * 2, _indexCount + indexCount + 96));
}

// Must run before the counts advance: the used ends at this moment are where the new chunk's first
// shape lies.
void DrawNode::startChunk() {
    Chunk chunk;
    chunk.firstVertex = _vertexCount;
    chunk.firstIndex = _indexCount;
    _chunks.push_back(chunk);
}

void DrawNode::addShape(std::size_t vertexCount, std::size_t indexCount, const Color4F& color, Vec2*& positions,
                        std::uint16_t*& indices, std::uint16_t& base) {
    reserveRoom(vertexCount, indexCount);
    // Read before the commit, which raises the chunk's vertex count or opens a new chunk. With 10
    // vertices in the last chunk, a shape of 4 gets base 10; if it does not fit, base 0.
    // commitShape makes the same fit test, so both agree on the chunk.
    base = static_cast<std::uint16_t>(fitsLastChunk(vertexCount) ? _chunks.back().vertexCount : 0);
    positions = _positions.data() + _vertexCount;
    indices = _indices.data() + _indexCount;
    // The shape counts as drawn from here on, while its storage is still unwritten: the caller
    // must fill all of it before adding anything else.
    commitShape(vertexCount, indexCount, color);
}

void DrawNode::drawSolidPolygon(const Vec2* points, std::size_t count, const Color4F& color) {
    if (!points || count < 3) return;
    if (count <= Renderer::kMaxBatchVertices) {
        // Most outlines are cut between their own points: straight into our storage.
        reserveRoom(count, 3 * (count - 2));
        const std::uint16_t base = static_cast<std::uint16_t>(fitsLastChunk(count) ? _chunks.back().vertexCount : 0);
        std::size_t written = 0;
        // The indices go straight past the used end, already offset by base. A pentagon needs at
        // most 3 triangles, so 9 indices are reserved.
        const PolygonFill::Own own = _fill.fillOwnPoints(points, count, base, _indices.data() + _indexCount, written);
        if (own == PolygonFill::Own::kFilled) {
            // No triangles to draw. Nothing was committed, so the next shape reuses the same
            // storage.
            if (written == 0) return;
            std::copy(points, points + count, _positions.data() + _vertexCount);
            commitShape(count, written, color);
            return;
        }
        if (own == PolygonFill::Own::kRefused) {
            QX_LOG_ERROR("render", "DrawNode polygon of %zu points not drawn (a point not finite)", count);
            return;
        }
    }
    drawWithCorners(points, count, color);
}

void DrawNode::drawWithCorners(const Vec2* points, std::size_t count, const Color4F& color) {
    const bool filled =
        count <= Renderer::kMaxBatchVertices
            ? _fill.fillWithCorners(points, count, _fillVertices, _fillIndices, Renderer::kMaxBatchVertices)
            : _fill.fill(points, count, _fillVertices, _fillIndices, Renderer::kMaxBatchVertices);
    // Both fills are given the batch limit, since a shape is never split over two chunks.
    if (!filled) {
        QX_LOG_ERROR("render", "DrawNode polygon of %zu points not drawn (a point not finite, or over %zu corners)",
                     count, Renderer::kMaxBatchVertices);
        return;
    }
    if (_fillIndices.empty()) return;
    Vec2* pos;
    std::uint16_t* idx;
    std::uint16_t base;
    // Corners can be added, so the sizes come from the fill's result and not from count. Its
    // indices count from 0 and are shifted by base: with base 10, index 2 becomes 12.
    addShape(_fillVertices.size(), _fillIndices.size(), color, pos, idx, base);
    std::copy(_fillVertices.begin(), _fillVertices.end(), pos);
    for (std::size_t i = 0; i < _fillIndices.size(); ++i)
        idx[i] = static_cast<std::uint16_t>(base + _fillIndices[i]);
}

void DrawNode::drawSolidPolygons(const Vec2* points, const std::size_t* ends, std::size_t polygons,
                                 const Color4F& color) {
    if (!points || !ends || polygons == 0) return;
    const Color4F colour = color; // not reloaded through the reference for every polygon
    std::size_t begin = 0, i = 0;
    while (i < polygons) {
        // A run of polygons cut between their own points, written straight into the storage and
        // taken into the drawing as one shape; any other goes through drawSolidPolygon.
        const std::size_t left = ends[polygons - 1] > begin ? ends[polygons - 1] - begin : 0;
        // Room for all the remaining points at once, so that no resize moves the storage while the
        // run writes through raw pointers.
        reserveRoom(left, 3 * left);
        const bool newChunk = !fitsLastChunk(1);
        const std::size_t base = newChunk ? 0 : _chunks.back().vertexCount;
        // Local ends of the run; the members stay as they are until the run is committed.
        std::size_t chunkVertices = base, vertices = _vertexCount, indices = _indexCount;
        Vec2* const positions = _positions.data();
        std::uint16_t* const out = _indices.data();
        const Vec2* handOver = nullptr; // a polygon that needs more than the run gives it
        std::size_t handOverCount = 0;
        PolygonFill::Own handOverOwn = PolygonFill::Own::kFilled; // kFilled: it needs a chunk of its own
        for (; i < polygons; ++i) {
            // An end that does not advance gives an empty polygon and leaves begin alone: with
            // ends 4, 3, 8 the second is skipped and the third takes points 4 to 7.
            const std::size_t end = ends[i], count = end > begin ? end - begin : 0;
            const Vec2* p = points + begin;
            begin = end > begin ? end : begin;
            if (count < 3) continue;
            if (chunkVertices + count > Renderer::kMaxBatchVertices) {
                handOver = p;
                handOverCount = count;
                ++i;
                break;
            }
            std::size_t written = 0;
            const PolygonFill::Own own =
                _fill.fillOwnPoints(p, count, std::uint16_t(chunkVertices), out + indices, written);
            if (own != PolygonFill::Own::kFilled) {
                handOver = p;
                handOverCount = count;
                // Remembering the verdict spares a second attempt at cutting the same outline.
                handOverOwn = own;
                ++i;
                break;
            }
            // The run's ends do not move, so the next polygon overwrites this one's place.
            if (written == 0) continue;
            std::copy(p, p + count, positions + vertices);
            vertices += count;
            indices += written;
            chunkVertices += count;
        }
        // The run is committed before the polygon handed over is drawn, which keeps the drawing
        // order. It fits the chunk its indices were based on, so commitShape opens no further one.
        if (vertices > _vertexCount) {
            if (newChunk) startChunk();
            commitShape(vertices - _vertexCount, indices - _indexCount, colour);
        }
        if (!handOver) continue;
        if (handOverOwn == PolygonFill::Own::kNeedsCorners)
            drawWithCorners(handOver, handOverCount, colour);
        else if (handOverOwn == PolygonFill::Own::kRefused)
            QX_LOG_ERROR("render", "DrawNode polygon of %zu points not drawn (a point not finite)", handOverCount);
        else
            drawSolidPolygon(handOver, handOverCount, colour);
    }
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    Vec2* pos;
    std::uint16_t* idx;
    std::uint16_t base;
    addShape(3, 3, color, pos, idx, base);
    pos[0] = a;
    pos[1] = b;
    pos[2] = c;
    for (std::uint16_t i = 0; i < 3; ++i)
        idx[i] = static_cast<std::uint16_t>(base + i);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2* pos;
    std::uint16_t* idx;
    std::uint16_t base;
    addShape(4, 6, color, pos, idx, base);
    pos[0] = origin;
    pos[1] = {destination.x, origin.y};
    pos[2] = {origin.x, destination.y};
    pos[3] = destination;
    // Two triangles sharing the diagonal between corners 1 and 2.
    static const std::uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        idx[i] = static_cast<std::uint16_t>(base + kQuad[i]);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, unsigned segments, const Color4F& color) {
    if (radius <= 0) return;
    // Fewer than 3 segments enclose no area; the upper bound limits the shape to 4097 vertices.
    segments = std::clamp(segments, 3u, 4096u);
    Vec2* pos;
    std::uint16_t* idx;
    std::uint16_t base;
    addShape(segments + 1, segments * 3, color, pos, idx, base);
    pos[0] = center;
    for (unsigned i = 0; i < segments; ++i) {
        float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        pos[i + 1] = {center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        idx[i * 3 + 0] = base;
        idx[i * 3 + 1] = static_cast<std::uint16_t>(base + 1 + i);
        // The modulo closes the fan: with 3 segments the last triangle is base, base + 3, base +
        // 1.
        idx[i * 3 + 2] = static_cast<std::uint16_t>(base + 1 + (i + 1) % segments);
    }
}

void DrawNode::drawDot(const Vec2& center, float radius, const Color4F& color) {
    // About 3 points of arc per segment, within bounds that look round at any size.
    unsigned segments = static_cast<unsigned>(std::clamp(std::ceil(2.f * kPi * radius / 3.f), 12.f, 256.f));
    drawSolidCircle(center, radius, segments, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Vec2 d = (to - from).normalized();
    if (radius <= 0 || d == Vec2()) return;
    // The direction turned a quarter turn and scaled to radius. From (0, 0) to (10, 0) with radius
    // 2, n is (0, 2) and the corners lie at y -2 and 2.
    Vec2 n{-d.y * radius, d.x * radius};
    Vec2* pos;
    std::uint16_t* idx;
    std::uint16_t base;
    addShape(4, 6, color, pos, idx, base);
    pos[0] = from - n;
    pos[1] = to - n;
    pos[2] = from + n;
    pos[3] = to + n;
    static const std::uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        idx[i] = static_cast<std::uint16_t>(base + kQuad[i]);
}

void DrawNode::clear() {
    _vertexCount = 0;
    _indexCount = 0;
    // Runs must go along with the counts: a run left over in the same colour would keep the next
    // shape from starting one at vertex 0.
    _colorRuns.clear();
    _chunks.clear();
    _vertices.clear();
    _verticesDirty = false;
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform) {
    if (_chunks.empty()) return;
    // A change of transform alone does not rebuild, as positions stay in node space.
    if (_verticesDirty || _builtColor != _displayedColor || _builtOpacity != _displayedOpacity) {
        _vertices.resize(_vertexCount);
        const float cr = _displayedColor.r / 255.f, cg = _displayedColor.g / 255.f, cb = _displayedColor.b / 255.f;
        const float opacity = _displayedOpacity / 255.f;
        for (std::size_t run = 0; run < _colorRuns.size(); ++run) {
            const Color4F& c = _colorRuns[run].color;
            const float a = clamp01(c.a) * opacity;
            // Half-transparent red under a white, opaque node becomes (128, 0, 0, 128).
            const Color4B premultiplied{toByte(c.r * cr * a), toByte(c.g * cg * a), toByte(c.b * cb * a), toByte(a)};
            // A run ends where the next begins, the last at the vertex count: runs starting at 0
            // and 4 with 7 vertices cover 0 to 3 and 4 to 6.
            const std::size_t end = run + 1 < _colorRuns.size() ? _colorRuns[run + 1].firstVertex : _vertexCount;
            for (std::size_t i = _colorRuns[run].firstVertex; i < end; ++i) {
                _vertices[i].position = _positions[i];
                _vertices[i].color = premultiplied;
                _vertices[i].texCoord = {0.5f, 0.5f};
            }
        }
        _builtColor = _displayedColor;
        _builtOpacity = _displayedOpacity;
        _verticesDirty = false;
    }
    for (const Chunk& chunk : _chunks) {
        // Indices are relative to the chunk, so the vertex pointer has to start at the chunk's
        // first vertex.
        renderer.drawTriangles(nullptr, nullptr, _blend, _vertices.data() + chunk.firstVertex, chunk.vertexCount,
                               _indices.data() + chunk.firstIndex, chunk.indexCount, transform);
    }
}

} // namespace qx
