#include "engine/scene/PolygonFill.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace qx {

double PolygonFill::Edge::xAt(double y) const {
    // The ends exactly, so that the outline's own points come out unchanged.
    if (y <= y0) return x0;
    if (y >= y1) return x1;
    return x0 + (y - y0) * slope;
}

std::uint32_t PolygonFill::cornerOf(Edge& e, double y, std::vector<Vec2>& vertices) {
    if (e.cornerY == y) return e.corner;
    e.cornerY = y;
    e.corner = static_cast<std::uint32_t>(vertices.size());
    vertices.emplace_back(static_cast<float>(e.xAt(y)), static_cast<float>(y));
    return e.corner;
}

bool PolygonFill::fill(const Vec2* points, std::size_t count, std::vector<Vec2>& vertices,
                       std::vector<std::uint16_t>& indices, std::size_t maxVertices) {
    vertices.clear();
    indices.clear();
    if (!points || count < 3) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    maxVertices = std::min<std::size_t>(maxVertices, 65536);
    if (count <= 4 && count <= maxVertices && fillSmall(points, count, vertices, indices)) return true;
    if (count <= maxVertices &&
        (fillConvex(points, count, vertices, indices) || fillMonotone(points, count, 0, vertices, indices) ||
         fillMonotone(points, count, 1, vertices, indices)))
        return true;
    return fillSlabs(points, count, vertices, indices, maxVertices);
}

namespace {

// Coordinates along the sweep (primary) and across it, with ties broken by the second.
struct Axis {
    int axis;
    float along(const Vec2& p) const { return axis == 0 ? p.y : p.x; }
    float across(const Vec2& p) const { return axis == 0 ? p.x : p.y; }
    // a strictly before b in the sweep, from the top (largest) down.
    bool above(const Vec2& a, const Vec2& b) const {
        return along(a) > along(b) || (along(a) == along(b) && across(a) > across(b));
    }
    // Orientation of c against the line a -> b in (across, along) coordinates.
    double orient(const Vec2& a, const Vec2& b, const Vec2& c) const {
        return (double(across(b)) - across(a)) * (double(along(c)) - along(a)) -
               (double(along(b)) - along(a)) * (double(across(c)) - across(a));
    }
};

} // namespace

bool PolygonFill::fillSmall(const Vec2* p, std::size_t n, std::vector<Vec2>& vertices,
                            std::vector<std::uint16_t>& indices) {
    // Triangles, and quadrilaterals that are convex or have one reflex corner (a fan from that
    // corner stays inside); a crossed quadrilateral is left to the general cases.
    float turn[4];
    int positive = 0, negative = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2& a = p[(i + n - 1) % n];
        const Vec2& b = p[i];
        const Vec2& c = p[(i + 1) % n];
        turn[i] = (b - a).cross(c - b);
        positive += turn[i] > 0;
        negative += turn[i] < 0;
    }
    auto fan = [&](std::size_t from) {
        vertices.assign(p, p + n);
        for (std::size_t k = 1; k + 1 < n; ++k) {
            indices.push_back(static_cast<std::uint16_t>(from));
            indices.push_back(static_cast<std::uint16_t>((from + k) % n));
            indices.push_back(static_cast<std::uint16_t>((from + k + 1) % n));
        }
        return true;
    };
    if (positive == 0 && negative == 0) return true; // all on one line: nothing to fill
    if (n == 3) return fan(0);
    if (positive + negative < 4) return false; // a straight corner: the general cases judge it
    if (positive == 4 || negative == 4) return fan(0);
    if (positive == 1 || negative == 1) {
        const bool reflexIsPositive = positive == 1;
        for (std::size_t i = 0; i < 4; ++i)
            if ((turn[i] > 0) == reflexIsPositive) return fan(i);
    }
    return false;
}

bool PolygonFill::fillConvex(const Vec2* p, std::size_t n, std::vector<Vec2>& vertices,
                             std::vector<std::uint16_t>& indices) {
    // Every turn the same way (straight on and repeated points aside) and once round: the
    // height goes up and down only once.
    const Axis ax{0};
    int turn = 0, changes = 0, lastStep = 0, firstStep = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2& a = p[(i + n - 1) % n];
        const Vec2& b = p[i];
        const Vec2& c = p[(i + 1) % n];
        const float t = (b - a).cross(c - b);
        if (t != 0) {
            const int s = t > 0 ? 1 : -1;
            if (turn == 0) turn = s;
            if (s != turn) return false;
        }
        const int step = ax.above(c, b) ? 1 : (ax.above(b, c) ? -1 : 0);
        if (step == 0) continue;
        if (lastStep != 0 && step != lastStep) ++changes;
        if (firstStep == 0) firstStep = step;
        lastStep = step;
    }
    if (lastStep != 0 && firstStep != lastStep) ++changes;
    if (turn == 0) return true; // all on one line: nothing to fill
    if (changes != 2) return false;
    vertices.assign(p, p + n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<std::uint16_t>(i));
        indices.push_back(static_cast<std::uint16_t>(i + 1));
    }
    return true;
}

bool PolygonFill::fillMonotone(const Vec2* p, std::size_t n, int axis, std::vector<Vec2>& vertices,
                               std::vector<std::uint16_t>& indices) {
    const Axis ax{axis};
    std::size_t top = 0, bottom = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (ax.above(p[i], p[top])) top = i;
        if (ax.above(p[bottom], p[i])) bottom = i;
    }
    if (top == bottom) return false;
    // Both chains from the top to the bottom must only go down: chain A forwards, B backwards.
    for (std::size_t i = top; i != bottom; i = (i + 1) % n)
        if (ax.above(p[(i + 1) % n], p[i])) return false;
    for (std::size_t i = top; i != bottom; i = (i + n - 1) % n)
        if (ax.above(p[(i + n - 1) % n], p[i])) return false;

    // Merge the chains from the top down, and check on the way that they never cross or touch
    // (between two merged points both are straight, so checking at the points is enough).
    _merged.clear();
    _merged.reserve(n);
    _stack.reserve(n);
    _merged.push_back({std::uint32_t(top), true});
    std::size_t a = (top + 1) % n, b = (top + n - 1) % n; // next unmerged point of each chain
    std::size_t lastA = top, lastB = top;                 // last merged point of each chain
    int side = 0;                                         // sign of (A - B) across the sweep
    while (a != bottom || b != bottom) {
        const bool takeA = b == bottom || (a != bottom && !ax.above(p[b], p[a]));
        const std::size_t v = takeA ? a : b;
        // The other chain's edge that spans v along the sweep.
        const Vec2& from = p[takeA ? lastB : lastA];
        const Vec2& to = p[takeA ? b : a];
        const float span = ax.along(from) - ax.along(to);
        if (span <= 0) return false; // a flat edge there: the crossing point is not one point
        const double t = (double(ax.along(from)) - ax.along(p[v])) / span;
        const double other = ax.across(from) + (double(ax.across(to)) - ax.across(from)) * t;
        const double d = takeA ? ax.across(p[v]) - other : other - ax.across(p[v]);
        if (d == 0) return false;
        const int s = d > 0 ? 1 : -1;
        if (side == 0) side = s;
        if (s != side) return false;
        _merged.push_back({std::uint32_t(v), takeA});
        if (takeA) {
            lastA = a;
            a = (a + 1) % n;
        } else {
            lastB = b;
            b = (b + n - 1) % n;
        }
    }
    _merged.push_back({std::uint32_t(bottom), true});

    vertices.assign(p, p + n);
    auto triangle = [&](std::uint32_t i, std::uint32_t j, std::uint32_t k) {
        indices.push_back(static_cast<std::uint16_t>(i));
        indices.push_back(static_cast<std::uint16_t>(j));
        indices.push_back(static_cast<std::uint16_t>(k));
    };
    // A point of the chain with the smaller across coordinate cuts off its predecessor when
    // that one bulges outwards (to the smaller side); the other chain mirrors it.
    const bool aIsLow = side < 0;
    auto cutsOff = [&](const Sorted& v, const Sorted& above, const Sorted& middle) {
        const double o = ax.orient(p[above.index], p[v.index], p[middle.index]);
        return v.chainA == aIsLow ? o < 0 : o > 0;
    };
    _stack.clear();
    _stack.push_back(_merged[0]);
    _stack.push_back(_merged[1]);
    for (std::size_t j = 2; j + 1 < _merged.size(); ++j) {
        const Sorted& v = _merged[j];
        if (v.chainA != _stack.back().chainA) {
            while (_stack.size() > 1) {
                const Sorted s = _stack.back();
                _stack.pop_back();
                triangle(v.index, s.index, _stack.back().index);
            }
            _stack.clear();
            _stack.push_back(_merged[j - 1]);
            _stack.push_back(v);
        } else {
            Sorted last = _stack.back();
            _stack.pop_back();
            while (!_stack.empty() && cutsOff(v, _stack.back(), last)) {
                triangle(v.index, last.index, _stack.back().index);
                last = _stack.back();
                _stack.pop_back();
            }
            _stack.push_back(last);
            _stack.push_back(v);
        }
    }
    const Sorted& end = _merged.back();
    while (_stack.size() > 1) {
        const Sorted s = _stack.back();
        _stack.pop_back();
        triangle(end.index, s.index, _stack.back().index);
    }
    return true;
}

bool PolygonFill::fillSlabs(const Vec2* points, std::size_t count, std::vector<Vec2>& vertices,
                            std::vector<std::uint16_t>& indices, std::size_t maxVertices) {

    // Horizontal edges cross no slab, so they change no winding: leave them out.
    _edges.clear();
    _levels.clear();
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < count; ++i) {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % count];
        _levels.push_back(a.y);
        if (a.y == b.y) continue;
        Edge e;
        const bool up = a.y < b.y;
        const Vec2& lo = up ? a : b;
        const Vec2& hi = up ? b : a;
        e.x0 = lo.x;
        e.y0 = lo.y;
        e.x1 = hi.x;
        e.y1 = hi.y;
        e.slope = (e.x1 - e.x0) / (e.y1 - e.y0);
        e.winding = up ? 1 : -1;
        e.sortX = 0;
        e.cornerY = none;
        e.corner = 0;
        _edges.push_back(e);
    }
    if (_edges.empty()) return true;
    std::sort(_edges.begin(), _edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });

    // Two edges that change sides within their common height cross there: a slab line too.
    for (std::size_t i = 0; i < _edges.size(); ++i) {
        const Edge& p = _edges[i];
        for (std::size_t j = i + 1; j < _edges.size() && _edges[j].y0 < p.y1; ++j) {
            const Edge& q = _edges[j];
            const double ya = q.y0, yb = std::min(p.y1, q.y1);
            if (yb <= ya) continue;
            const double da = p.xAt(ya) - q.xAt(ya), db = p.xAt(yb) - q.xAt(yb);
            if ((da < 0 && db > 0) || (da > 0 && db < 0)) _levels.push_back(ya + (yb - ya) * (da / (da - db)));
        }
    }
    std::sort(_levels.begin(), _levels.end());
    _levels.erase(std::unique(_levels.begin(), _levels.end()), _levels.end());

    _active.clear();
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < _levels.size(); ++k) {
        const double yb = _levels[k], yt = _levels[k + 1];
        while (next < _edges.size() && _edges[next].y0 <= yb)
            _active.push_back(&_edges[next++]);
        std::erase_if(_active, [yb](const Edge* e) { return e->y1 <= yb; });
        if (_active.empty()) continue;
        const double ym = 0.5 * (yb + yt);
        for (Edge* e : _active)
            e->sortX = e->xAt(ym);
        // Insertion sort: the order changes little from one slab to the next.
        for (std::size_t i = 1; i < _active.size(); ++i) {
            Edge* e = _active[i];
            std::size_t j = i;
            for (; j > 0 && _active[j - 1]->sortX > e->sortX; --j)
                _active[j] = _active[j - 1];
            _active[j] = e;
        }
        int winding = 0;
        Edge* left = nullptr;
        for (Edge* e : _active) {
            const int before = winding;
            winding += e->winding;
            if (before == 0 && winding != 0) {
                left = e;
            } else if (before != 0 && winding == 0 && left) {
                const std::uint32_t lb = cornerOf(*left, yb, vertices), rb = cornerOf(*e, yb, vertices);
                const std::uint32_t lt = cornerOf(*left, yt, vertices), rt = cornerOf(*e, yt, vertices);
                if (vertices.size() > maxVertices) {
                    vertices.clear();
                    indices.clear();
                    return false;
                }
                auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                    indices.push_back(static_cast<std::uint16_t>(a));
                    indices.push_back(static_cast<std::uint16_t>(b));
                    indices.push_back(static_cast<std::uint16_t>(c));
                };
                // A span that closes to a point at either end is one triangle.
                if (vertices[lb] != vertices[rb]) triangle(lb, rb, rt);
                if (vertices[lt] != vertices[rt]) triangle(lb, rt, lt);
                left = nullptr;
            }
        }
    }
    return true;
}

} // namespace qx
