#pragma once
// Fills any closed outline by the nonzero winding rule: convex or concave, either winding,
// self-crossing, with repeated or collinear points. A point is inside when the outline winds
// round it a nonzero number of times, so a loop that folds back over the outline is filled
// once, never twice: the triangles never overlap (translucent fills blend once everywhere).
//
// An outline that is a fan from one of its corners (convex ones, most with one reflex corner: every triangle of the
// fan winds the same way and the fan goes round less than once) is cut into n - 2 triangles of its own points in O(n).
// So is an outline that is monotone in y or in x (every line across it meets it at most twice) whose two chains do
// not cross (strips, ribbons and most everyday shapes). An outline crossing itself once into two loops side by side is
// two such outlines (O(n^2) to find the crossing, for outlines of up to 64 points). Any other outline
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

    enum class Own {
        kFilled,       // the triangles are written (none for an outline enclosing nothing)
        kNeedsCorners, // nothing written: the outline needs corners of its own (fill)
        kRefused,      // nothing written: fewer than 3 points or a point not finite
    };
    // The outlines that fill cuts between their own points only (fans, monotone outlines),
    // without copying them: writes three indices per triangle, each plus base, to out (room
    // for 3 * (count - 2), the most there can be; base + count <= 65536), and their number to
    // written. The same cover as fill gives.
    Own fillOwnPoints(const Vec2* points, std::size_t count, std::uint16_t base, std::uint16_t* out,
                      std::size_t& written) {
        // Triangles and convex quadrilaterals (most of every ribbon) here, the rest out of line.
        written = 0;
        if (points && count == 4) {
            // Every turn the same way: convex (four turns of less than half a turn make one round).
            // A point that is not finite makes the turns at it NaN or infinite, which fail here.
            const Vec2* p = points;
            const double e0x = double(p[1].x) - p[0].x, e0y = double(p[1].y) - p[0].y;
            const double e1x = double(p[2].x) - p[1].x, e1y = double(p[2].y) - p[1].y;
            const double e2x = double(p[3].x) - p[2].x, e2y = double(p[3].y) - p[2].y;
            const double e3x = double(p[0].x) - p[3].x, e3y = double(p[0].y) - p[3].y;
            const double t0 = e3x * e0y - e3y * e0x, t1 = e0x * e1y - e0y * e1x;
            const double t2 = e1x * e2y - e1y * e2x, t3 = e2x * e3y - e2y * e3x;
            if ((t0 > 0 && t1 > 0 && t2 > 0 && t3 > 0) || (t0 < 0 && t1 < 0 && t2 < 0 && t3 < 0)) {
                const std::uint16_t b1 = std::uint16_t(base + 1), b2 = std::uint16_t(base + 2);
                out[0] = base;
                out[1] = b1;
                out[2] = b2;
                out[3] = base;
                out[4] = b2;
                out[5] = std::uint16_t(base + 3);
                written = 6;
                return Own::kFilled;
            }
        } else if (points && count == 3) {
            const double t = (double(points[1].x) - points[0].x) * (double(points[2].y) - points[1].y) -
                             (double(points[1].y) - points[0].y) * (double(points[2].x) - points[1].x);
            if (t != 0 && t - t == 0) { // t - t is NaN for NaN and infinity (a point not finite)
                out[0] = base;
                out[1] = std::uint16_t(base + 1);
                out[2] = std::uint16_t(base + 2);
                written = 3;
                return Own::kFilled;
            }
        }
        return fillOwnPointsInGeneral(points, count, base, out, written);
    }
    // fill for an outline that fillOwnPoints found to need corners (it skips the cases tried
    // there).
    bool fillWithCorners(const Vec2* points, std::size_t count, std::vector<Vec2>& vertices,
                         std::vector<std::uint16_t>& indices, std::size_t maxVertices = 65536);

private:
    Own fillOwnPointsInGeneral(const Vec2* points, std::size_t count, std::uint16_t base, std::uint16_t* out,
                               std::size_t& written);
    // A fan from corner r when it covers the outline exactly: every triangle winds the same way
    // (or is flat) and the spokes go round r less than once.
    static bool fan(const Vec2* points, std::size_t count, std::size_t r, std::uint16_t base, std::uint16_t* out,
                    std::size_t& written);
    // The monotone case; false (nothing written) when the outline is not monotone along the
    // axis (0 y, 1 x) or its chains cross.
    bool fillMonotone(const Vec2* points, std::size_t count, int axis, std::uint16_t base, std::uint16_t* out,
                      std::size_t& written);
    // An outline that crosses itself once, into two loops side by side (a figure of eight, a
    // ribbon folded over once): each loop filled on its own with the crossing as one corner.
    // False (nothing emitted) for any other.
    bool fillFigureOfEight(const Vec2* points, std::size_t count, std::vector<Vec2>& vertices,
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
    std::vector<Vec2> _loop, _otherLoop;
    std::vector<std::uint16_t> _loopIndices;
};

} // namespace qx
