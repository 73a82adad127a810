#pragma once
// Filled shapes drawn in node space: polygons (any simple polygon, convex or concave, either
// winding), rectangles, circles and thick segments. Shapes accumulate until clear() and draw in
// the order they were added. Colours are straight (not premultiplied) and multiply with the
// node's displayed colour and opacity.
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/PolygonFill.h"
#include <cstddef>
#include <vector>

namespace qx {

class DrawNode : public Node {
public:
    static DrawNode* create();

    // Fewer than 3 points draws nothing. Filled by the nonzero winding rule (PolygonFill): a
    // self-crossing outline too, every covered pixel once. An outline with a point that is not
    // finite, or that needs more corners than one batch holds, is not drawn (one error line).
    void drawSolidPolygon(const Vec2* points, std::size_t count, const Color4F& color);
    void drawSolidPolygon(const std::vector<Vec2>& points, const Color4F& color) {
        drawSolidPolygon(points.data(), points.size(), color);
    }
    // Polygon i is points[ends[i - 1] .. ends[i]) (the first from 0), all of one colour: the
    // same as drawing each in turn, without the bookkeeping of one shape at a time.
    void drawSolidPolygons(const Vec2* points, const std::size_t* ends, std::size_t polygons, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    // Axis-aligned rectangle between two opposite corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A filled circle; segments >= 3.
    void drawSolidCircle(const Vec2& center, float radius, unsigned segments, const Color4F& color);
    // A filled circle with a segment count that looks round at its radius.
    void drawDot(const Vec2& center, float radius, const Color4F& color);
    // A line of width 2 * radius with flat ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void clear();

    void setBlendFunc(BlendFunc blend) { _blend = blend; }
    BlendFunc getBlendFunc() const { return _blend; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    DrawNode() = default;

private:
    // An outline that is not cut between its own points alone (or too long for that).
    void drawWithCorners(const Vec2* points, std::size_t count, const Color4F& color);
    // Room for a shape: returns its vertex storage (positions to fill) and its index storage
    // (indices to fill, each plus base: the shape's first vertex in its chunk).
    void addShape(std::size_t vertexCount, std::size_t indexCount, const Color4F& color, Vec2*& positions,
                  std::uint16_t*& indices, std::uint16_t& base);
    // The chunk a shape of vertexCount vertices goes to starts at the current end unless it
    // fits in the last one; its vertices start at base within it.
    bool fitsLastChunk(std::size_t vertexCount) const {
        return !_chunks.empty() && _chunks.back().vertexCount + vertexCount <= Renderer::kMaxBatchVertices;
    }
    void reserveRoom(std::size_t vertexCount, std::size_t indexCount) {
        if (_vertexCount + vertexCount > _positions.size() || _indexCount + indexCount > _indices.size())
            growRoom(vertexCount, indexCount);
    }
    void growRoom(std::size_t vertexCount, std::size_t indexCount);
    // Takes the shape written at the end of the storage into the drawing.
    void commitShape(std::size_t vertexCount, std::size_t indexCount, const Color4F& color) {
        if (!fitsLastChunk(vertexCount)) startChunk();
        if (_colorRuns.empty() || !(_colorRuns.back().color == color)) _colorRuns.push_back({_vertexCount, color});
        Chunk& chunk = _chunks.back();
        chunk.vertexCount += vertexCount;
        chunk.indexCount += indexCount;
        _vertexCount += vertexCount;
        _indexCount += indexCount;
        _verticesDirty = true;
    }
    void startChunk();
    struct Chunk {
        std::size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };
    // Shapes of one colour in a row share it: it changes at firstVertex.
    struct ColorRun {
        std::size_t firstVertex;
        Color4F color;
    };
    // Both kept at least as long as used (they only grow, clear() keeps them).
    std::vector<Vec2> _positions;
    std::vector<std::uint16_t> _indices; // relative to their chunk's first vertex
    std::size_t _vertexCount = 0, _indexCount = 0;
    std::vector<ColorRun> _colorRuns;
    std::vector<Chunk> _chunks;    // each fits one batch of 16-bit indices
    std::vector<Vertex> _vertices; // built from the above for the displayed colour
    bool _verticesDirty = false;
    Color3B _builtColor;
    std::uint8_t _builtOpacity = 255;
    BlendFunc _blend = BlendFunc::kPremultiplied;
    PolygonFill _fill;
    std::vector<Vec2> _fillVertices;
    std::vector<std::uint16_t> _fillIndices;
};

} // namespace qx
