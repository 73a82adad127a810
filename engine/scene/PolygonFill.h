#pragma once
// Fills any closed outline by the nonzero winding rule: convex or concave, either winding,
// self-crossing, with repeated or collinear points. A point is inside when the outline winds
// round it a nonzero number of times, so a loop that folds back over the outline is filled
// once, never twice: the triangles never overlap (translucent fills blend once everywhere).
//
// A convex outline, or a quadrilateral with one reflex corner, is a fan of its own points. An outline that is monotone
// in y or in x (every line across it meets it at most twice) and whose two chains do not cross is simple: it is cut
// into n - 2 triangles of its own points in O(n) (strips, ribbons, convex and most everyday shapes). Any other outline
// is cut into horizontal slabs at every vertex and crossing; within a slab the filled spans are trapezoids between
// edges, whose corner points are shared by the slabs above and below: O(n log n + n k) for n points and k edge pairs
// that overlap in height. The scratch memory is kept between calls.
#include "engine/base/Types.h"
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

class PolygonFill {
public:
    // Triangulates points[0..count) (the last point joins the first). vertices receives the
    // corners (the outline's points and the points where edges cross or meet a slab line),
    // indices three per triangle into vertices. Both are cleared first. False, with both
    // empty, for fewer than 3 points, a point that is not finite, or more than maxVertices
    // corners; an outline enclosing nothing (all points on a line) gives true and no triangle.
    bool fill(const Vec2* points, std::size_t count, std::vector<Vec2>& vertices, std::vector<std::uint16_t>& indices,
              std::size_t maxVertices = 65536);

private:
    // Triangles and simple quadrilaterals as a fan; false (nothing emitted) for any other.
    bool fillSmall(const Vec2* points, std::size_t count, std::vector<Vec2>& vertices,
                   std::vector<std::uint16_t>& indices);
    // A convex outline as a fan; false (nothing emitted) for any other.
    bool fillConvex(const Vec2* points, std::size_t count, std::vector<Vec2>& vertices,
                    std::vector<std::uint16_t>& indices);
    // The monotone case; false (nothing emitted) when the outline is not monotone along the
    // axis (0 y, 1 x) or its chains cross.
    bool fillMonotone(const Vec2* points, std::size_t count, int axis, std::vector<Vec2>& vertices,
                      std::vector<std::uint16_t>& indices);
    bool fillSlabs(const Vec2* points, std::size_t count, std::vector<Vec2>& vertices,
                   std::vector<std::uint16_t>& indices, std::size_t maxVertices);

    struct Edge {
        double x0, y0, x1, y1; // y0 < y1
        double slope;          // dx / dy
        int winding;           // +1 when the outline runs upwards along it
        double sortX;          // x in the middle of the current slab
        double cornerY;        // the y of its last corner in vertices (NaN: none)
        std::uint32_t corner;
        double xAt(double y) const;
    };
    std::uint32_t cornerOf(Edge& e, double y, std::vector<Vec2>& vertices);

    std::vector<Edge> _edges;
    std::vector<double> _levels;
    std::vector<Edge*> _active;
    struct Sorted {
        std::uint32_t index;
        bool chainA;
    };
    std::vector<Sorted> _merged, _stack;
};

} // namespace qx
