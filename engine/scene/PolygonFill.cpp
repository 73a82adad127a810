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
