#include "engine/scene/PolygonFill.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace qx {

namespace {
// Outlines up to this long are looked at for crossings before the monotone cases: a cross
// section folded over its neighbour is that short, while longer ribbons are mostly monotone
// (the monotone cases find a crossing themselves, only later).
constexpr std::size_t kFewPoints = 6;
} // namespace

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
    maxVertices = std::min<std::size_t>(maxVertices, 65536);
    if (count <= maxVertices) {
        indices.resize(3 * (count - 2));
        std::size_t written = 0;
        const Own own = fillOwnPoints(points, count, 0, indices.data(), written);
        indices.resize(own == Own::kFilled ? written : 0);
        if (own == Own::kRefused) return false;
        if (own == Own::kFilled) {
            if (written > 0) vertices.assign(points, points + count);
            return true;
        }
    } else {
        for (std::size_t i = 0; i < count; ++i)
            if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    }
    return fillWithCorners(points, count, vertices, indices, maxVertices);
}

bool PolygonFill::fillWithCorners(const Vec2* points, std::size_t count, std::vector<Vec2>& vertices,
                                  std::vector<std::uint16_t>& indices, std::size_t maxVertices) {
    vertices.clear();
    indices.clear();
    if (!points || count < 3) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    maxVertices = std::min<std::size_t>(maxVertices, 65536);
    if (count < maxVertices && fillFigureOfEight(points, count, vertices, indices)) return true;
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

// (b - a) x (c - b) in double: the turn at b.
double turnAt(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
}

void put(std::uint16_t*& out, std::uint16_t base, std::size_t i, std::size_t j, std::size_t k) {
    out[0] = static_cast<std::uint16_t>(base + i);
    out[1] = static_cast<std::uint16_t>(base + j);
    out[2] = static_cast<std::uint16_t>(base + k);
    out += 3;
}

double orientation(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

bool boxesMeet(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) {
    return std::max(a.x, b.x) >= std::min(c.x, d.x) && std::max(c.x, d.x) >= std::min(a.x, b.x) &&
           std::max(a.y, b.y) >= std::min(c.y, d.y) && std::max(c.y, d.y) >= std::min(a.y, b.y);
}

// Two edges that are not neighbours cross each other properly somewhere.
bool crossesItself(const Vec2* p, std::size_t n) {
    for (std::size_t i = 0; i + 2 < n; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[i + 1];
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j + 1 == n) continue; // neighbours through the first point
            const Vec2& d = p[j];
            const Vec2& e = p[j + 1 == n ? 0 : j + 1];
            if (!boxesMeet(a, b, d, e)) continue;
            const double o1 = orientation(a, b, d), o2 = orientation(a, b, e);
            const double o3 = orientation(d, e, a), o4 = orientation(d, e, b);
            if (((o1 < 0 && o2 > 0) || (o1 > 0 && o2 < 0)) && ((o3 < 0 && o4 > 0) || (o3 > 0 && o4 < 0))) return true;
        }
    }
    return false;
}

// Every point on one line (repeated points aside, which do not bend the line).
bool allOnOneLine(const Vec2* p, std::size_t n) {
    std::size_t other = 1;
    while (other < n && p[other] == p[0])
        ++other;
    for (std::size_t i = other + 1; i < n; ++i)
        if (turnAt(p[0], p[other], p[i]) != 0) return false;
    return true;
}

} // namespace

PolygonFill::Own PolygonFill::fillOwnPointsInGeneral(const Vec2* p, std::size_t n, std::uint16_t base,
                                                     std::uint16_t* out, std::size_t& written) {
    written = 0;
    if (!p || n < 3) return Own::kRefused;
    // A fan: from any corner when every turn goes the same way, else from a reflex corner.
    int positive = 0, negative = 0;
    std::size_t firstPositive = 0, firstNegative = 0;
    double sum = 0; // finite exactly when every point is (the turn at a point that is not is not)
    double inX = double(p[0].x) - p[n - 1].x, inY = double(p[0].y) - p[n - 1].y;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2& next = p[i + 1 == n ? 0 : i + 1];
        const double outX = double(next.x) - p[i].x, outY = double(next.y) - p[i].y;
        const double t = inX * outY - inY * outX;
        inX = outX;
        inY = outY;
        sum += t;
        // Without branches: the signs of the turns of a ribbon follow no pattern.
        const bool left = t > 0, right = t < 0;
        firstPositive = left && positive == 0 ? i : firstPositive;
        firstNegative = right && negative == 0 ? i : firstNegative;
        positive += left;
        negative += right;
    }
    if (!std::isfinite(sum)) return Own::kRefused;
    if (positive == 0 && negative == 0 && allOnOneLine(p, n)) return Own::kFilled; // nothing enclosed
    if (n == 3) {
        put(out, base, 0, 1, 2);
        written = 3;
        return Own::kFilled;
    }
    std::size_t from = 0;
    if (positive > 0 && negative > 0) from = positive < negative ? firstPositive : firstNegative;
    if (fan(p, n, from, base, out, written)) return Own::kFilled;
    // A crossing is a corner of the cover that no point of the outline is (a ribbon folded over
    // itself): no need to look further.
    if (n <= kFewPoints && crossesItself(p, n)) return Own::kNeedsCorners;
    if (fillMonotone(p, n, 0, base, out, written) || fillMonotone(p, n, 1, base, out, written)) return Own::kFilled;
    written = 0;
    return Own::kNeedsCorners;
}

bool PolygonFill::fan(const Vec2* p, std::size_t n, std::size_t r, std::uint16_t base, std::uint16_t* out,
                      std::size_t& written) {
    // The fan's triangles add up to the outline (the spokes cancel), so the outline winds round
    // a point as often as the triangles cover it when they all wind one way: nonzero exactly
    // on them, and never twice while each spoke lies ahead of the last (less than half a turn)
    // and the spokes do not come round past the first one again.
    const double ox = p[r].x, oy = p[r].y;
    std::size_t previous = r + 1 == n ? 0 : r + 1;
    const double fx = p[previous].x - ox, fy = p[previous].y - oy; // the first spoke
    if (fx == 0 && fy == 0) return false;
    double px = fx, py = fy;
    int winding = 0;
    bool pastHalf = false;
    std::uint16_t* const start = out;
    for (std::size_t k = 2; k < n; ++k) {
        std::size_t i = r + k;
        if (i >= n) i -= n;
        const double dx = p[i].x - ox, dy = p[i].y - oy;
        const double t = px * dy - py * dx;
        if (t != 0) {
            const int s = t > 0 ? 1 : -1;
            if (winding == 0) winding = s;
            if (s != winding) return false;
            put(out, base, r, previous, i);
            // Which half round r from the first spoke this one lies in.
            const double c = (fx * dy - fy * dx) * winding;
            const bool upper = c < 0 || (c == 0 && fx * dx + fy * dy < 0);
            if (pastHalf && !upper) return false;
            pastHalf |= upper;
        } else if (px * dx + py * dy <= 0) {
            return false; // straight back through r, or a point on r: no clear way round
        }
        px = dx;
        py = dy;
        previous = i;
    }
    written = std::size_t(out - start);
    return true;
}

namespace {

// The outline winds round p (which is on none of its edges).
bool windsRound(const Vec2* p, std::size_t n, const Vec2& q) {
    int w = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[i + 1 == n ? 0 : i + 1];
        if (a.y <= q.y && b.y > q.y && orientation(a, b, q) > 0) ++w;
        if (a.y > q.y && b.y <= q.y && orientation(a, b, q) < 0) --w;
    }
    return w != 0;
}

} // namespace

bool PolygonFill::fillFigureOfEight(const Vec2* p, std::size_t n, std::vector<Vec2>& vertices,
                                    std::vector<std::uint16_t>& indices) {
    if (n < 5 || n > 64) return false;
    // Exactly one pair of edges that cross properly, and no edge touching another anywhere else
    // (nor folding straight back onto its neighbour).
    std::size_t first = 0, second = 0;
    int crossings = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[i + 1 == n ? 0 : i + 1];
        const Vec2& c = p[i + 2 >= n ? i + 2 - n : i + 2];
        if (a == b) return false;
        if (orientation(a, b, c) == 0 &&
            (double(b.x) - a.x) * (double(c.x) - b.x) + (double(b.y) - a.y) * (double(c.y) - b.y) <= 0)
            return false;
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j + 1 == n) continue; // neighbours through the first point
            const Vec2& d = p[j];
            const Vec2& e = p[j + 1 == n ? 0 : j + 1];
            if (!boxesMeet(a, b, d, e)) continue;
            const double o1 = orientation(a, b, d), o2 = orientation(a, b, e);
            const double o3 = orientation(d, e, a), o4 = orientation(d, e, b);
            if (o1 == 0 || o2 == 0 || o3 == 0 || o4 == 0) return false;
            if ((o1 < 0) != (o2 < 0) && (o3 < 0) != (o4 < 0)) {
                if (++crossings > 1) return false;
                first = i;
                second = j;
            }
        }
    }
    if (crossings != 1) return false;
    // The crossing X splits the outline into the loops X, p[first + 1] .. p[second] and X,
    // p[second + 1] .. p[first]. They meet only at X, so they lie side by side unless one
    // holds the other.
    const Vec2& a = p[first];
    const Vec2& b = p[first + 1];
    const Vec2& d = p[second];
    const Vec2& e = p[second + 1 == n ? 0 : second + 1];
    const double o1 = orientation(d, e, a), o2 = orientation(d, e, b);
    const double t = o1 / (o1 - o2);
    const Vec2 x(static_cast<float>(a.x + (double(b.x) - a.x) * t), static_cast<float>(a.y + (double(b.y) - a.y) * t));
    if (x == a || x == b || x == d || x == e) return false;      // too close to a corner to tell the loops apart
    const std::size_t inner = second - first, outer = n - inner; // each loop's points, X aside
    auto makeLoop = [&](std::size_t from, std::size_t count, std::vector<Vec2>& loop) {
        loop.resize(count + 1);
        loop[0] = x;
        for (std::size_t k = 0; k < count; ++k)
            loop[k + 1] = p[(from + k) % n];
    };
    makeLoop(first + 1, inner, _loop);
    if (windsRound(_loop.data(), _loop.size(), e)) return false;
    makeLoop(second + 1, outer, _otherLoop);
    if (windsRound(_otherLoop.data(), _otherLoop.size(), b)) return false;

    // vertices: the outline's points, then X.
    vertices.assign(p, p + n);
    vertices.push_back(x);
    auto fillLoop = [&](const std::vector<Vec2>& loop, std::size_t from) {
        _loopIndices.resize(3 * (loop.size() - 2));
        std::size_t written = 0;
        if (fillOwnPoints(loop.data(), loop.size(), 0, _loopIndices.data(), written) != Own::kFilled) return false;
        for (std::size_t k = 0; k < written; ++k) {
            const std::size_t local = _loopIndices[k];
            indices.push_back(static_cast<std::uint16_t>(local == 0 ? n : (from + local - 1) % n));
        }
        return true;
    };
    if (fillLoop(_loop, first + 1) && fillLoop(_otherLoop, second + 1)) return true;
    vertices.clear();
    indices.clear();
    return false;
}

bool PolygonFill::fillMonotone(const Vec2* p, std::size_t n, int axis, std::uint16_t base, std::uint16_t* out,
                               std::size_t& written) {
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

    std::uint16_t* const start = out;
    auto triangle = [&](std::uint32_t i, std::uint32_t j, std::uint32_t k) { put(out, base, i, j, k); };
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
    written = std::size_t(out - start);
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
