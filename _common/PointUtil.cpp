/*
 * Answers geometry questions from the arguments alone: no method reads or changes a field, so
 * calls need no order. The angle methods build on one another, from a wrapped atan2 direction to
 * degrees, node rotation and differences. The intersection methods solve for a parameter along a
 * line by cross products, after ruling out a divisor that is zero or nearly so.
 */
#include "_common/PointUtil.h"
#include <cmath>

using qx::Vec2;
using qx::Vec3;

namespace {
constexpr float kTwoPi = 2.f * qx::kPi;
// atan2 gives -pi to pi, so one added turn is enough here. The second loop still matters: a tiny
// negative angle plus 2pi can round to exactly 2pi, which must become 0.
float wrap2Pi(float a) {
    while (a < 0)
        a += kTwoPi;
    while (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}
} // namespace

float PointUtil::getDistance(const Vec2& a, const Vec2& b) const { return a.distance(b); }

float PointUtil::getAngle(const Vec2& a, const Vec2& b) const { return wrap2Pi(std::atan2(b.y - a.y, b.x - a.x)); }

float PointUtil::getAngle360(const Vec2& a, const Vec2& b) const { return qx::radiansToDegrees(getAngle(a, b)); }

float PointUtil::getAngle360Node(const Vec2& a, const Vec2& b) const {
    // Turning the sense and moving the zero from +x to +y is 90 - angle; 450 keeps it positive, so
    // one subtraction suffices. Right: 450 - 0 = 450, then 90. Up: 450 - 90 = 360, then 0.
    float deg = 450.f - getAngle360(a, b);
    if (deg >= 360.f) deg -= 360.f;
    return deg;
}

float PointUtil::getAngle(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) const {
    // The difference is not wrapped: directions of 350 and then 10 degrees give -340, not 20.
    return getAngle(c, d) - getAngle(a, b);
}

float PointUtil::getAngle360(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) const {
    return qx::radiansToDegrees(getAngle(a, b, c, d));
}

Vec2 PointUtil::getRotatePos(const Vec2& p, float angle) const {
    float cs = std::cos(angle), sn = std::sin(angle);
    return {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
}

Vec2 PointUtil::getVec2PointOnHypotenuse(const Vec2& a, const Vec2& b, float d) const {
    float len = a.distance(b);
    if (len == 0) return a;
    // d is not clamped: beyond len the point lies past b, and a negative d puts it behind a.
    return a + (b - a) * (d / len);
}

bool PointUtil::GetCrossPoint(Vec2& out, const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) const {
    Vec2 r = b - a, s = d - c;
    float denom = r.cross(s);
    if (denom == 0) return false; // parallel or collinear
    // From a + r*t = c + s*u, crossing with s removes u and crossing with r removes t. For
    // (0,0)-(4,0) and (2,-1)-(2,1): denom 8, t = u = 4/8, out = (2,0).
    float t = (c - a).cross(s) / denom;
    float u = (c - a).cross(r) / denom;
    // Touching at an end point counts as crossing; on false, out keeps its old value.
    if (t < 0 || t > 1 || u < 0 || u > 1) return false;
    out = a + r * t;
    return true;
}

bool PointUtil::getIntersectionVec2(Vec2& out, const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) const {
    Vec2 r = b - a, s = d - c;
    float denom = r.cross(s);
    if (denom == 0) {
        out = Vec2(0, 0);
        return false;
    }
    float t = (c - a).cross(s) / denom;
    out = a + r * t;
    return true;
}

bool PointUtil::isInTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) const {
    float d1 = (b - a).cross(p - a), d2 = (c - b).cross(p - b), d3 = (a - c).cross(p - c);
    // Equal signs mean p is on the same side of all three edges, so either winding works.
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

bool PointUtil::getIntersectionVec3(Vec3& out, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) const {
    Vec3 r = b - a, s = d - c, w = a - c;
    Vec3 rxs = r.cross(s);
    float n2 = rxs.dot(rxs);
    if (n2 < 1e-12f) return false;                                   // parallel
    // w.dot(rxs) / sqrt(n2) is the distance between the lines, so this allows a gap of 1e-4 units.
    if (std::fabs(w.dot(rxs)) > 1e-4f * std::sqrt(n2)) return false; // not in one plane
    float t = (c - a).cross(s).dot(rxs) / n2;
    out = a + r * t;
    return true;
}

bool PointUtil::intersectRayTriangle(Vec3& out, const Vec3& origin, const Vec3& dir, const Vec3& a, const Vec3& b,
                                     const Vec3& c) const {
    // Moller-Trumbore.
    Vec3 e1 = b - a, e2 = c - a;
    Vec3 p = dir.cross(e2);
    float det = e1.dot(p);
    // fabs lets the ray hit either face; only a ray nearly parallel to the triangle's plane, or a
    // degenerate triangle, stops here.
    if (std::fabs(det) < 1e-9f) return false;
    float inv = 1.f / det;
    Vec3 t = origin - a;
    float u = t.dot(p) * inv;
    if (u < 0 || u > 1) return false;
    Vec3 q = t.cross(e1);
    float v = dir.dot(q) * inv;
    // u and v are the weights of b and c, and a has the rest, so their sum may not pass 1.
    if (v < 0 || u + v > 1) return false;
    float dist = e2.dot(q) * inv;
    if (dist < 0) return false;
    out = origin + dir * dist;
    return true;
}

PointUtil::Plane PointUtil::planeFunction(const Vec3& a, const Vec3& b, const Vec3& c) const {
    Vec3 n = (b - a).cross(c - a);
    // The normal is not scaled to length 1. Points on one line give a zero normal, for which
    // crossPlaneToLine returns its a.
    return {n.x, n.y, n.z, -n.dot(a)};
}

Vec3 PointUtil::crossPlaneToLine(const Vec3& a, const Vec3& b, const Plane& pl) const {
    Vec3 n{pl.a, pl.b, pl.c};
    Vec3 dir = b - a;
    float denom = n.dot(dir);
    if (std::fabs(denom) < 1e-12f) return a;
    float t = -(n.dot(a) + pl.d) / denom;
    return a + dir * t;
}

Vec3 PointUtil::vec3Bezier3(const Vec3& a, const Vec3& b, const Vec3& c, float t) const {
    float u = 1 - t;
    return a * (u * u) + b * (2 * u * t) + c * (t * t);
}

Vec3 PointUtil::Vec3Bezier4(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, float t) const {
    float u = 1 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

Vec3 PointUtil::vec3PointToLine(const Vec3& a, const Vec3& b, const Vec3& p) const {
    Vec3 ab = b - a;
    float len2 = ab.dot(ab);
    if (len2 == 0) return a;
    // The foot may lie outside the segment, as the factor is not clamped.
    return a + ab * ((p - a).dot(ab) / len2);
}

Vec3 PointUtil::vec3RightAnglePt(const Vec3& a, const Vec3& b, const Vec3& p, float d, bool side) const {
    Vec2 dir = Vec2(b.x - a.x, b.y - a.y).normalized();
    Vec2 left{-dir.y, dir.x};
    if (!side) left = -left;
    return {p.x + left.x * d, p.y + left.y * d, p.z};
}
