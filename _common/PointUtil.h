#pragma once
// Plane and space geometry. Angles in radians unless the name says 360 (degrees).
#include "_common/Singleton.h"
#include "engine/base/Types.h"

class PointUtil : public Singleton<PointUtil> {
public:
    float getDistance(const qx::Vec2& a, const qx::Vec2& b) const;
    // Direction of b - a in [0, 2pi), counter-clockwise from +x (up is pi/2).
    float getAngle(const qx::Vec2& a, const qx::Vec2& b) const;
    float getAngle360(const qx::Vec2& a, const qx::Vec2& b) const;
    // Degrees clockwise from +y in [0, 360): the node rotation that points +y from a to b.
    float getAngle360Node(const qx::Vec2& a, const qx::Vec2& b) const;
    // Direction of d - c minus direction of b - a.
    float getAngle(const qx::Vec2& a, const qx::Vec2& b, const qx::Vec2& c, const qx::Vec2& d) const;
    float getAngle360(const qx::Vec2& a, const qx::Vec2& b, const qx::Vec2& c, const qx::Vec2& d) const;
    // p rotated counter-clockwise by angle (radians) about the origin.
    qx::Vec2 getRotatePos(const qx::Vec2& p, float angle) const;
    // The point at distance d from a towards b (a when a = b).
    qx::Vec2 getVec2PointOnHypotenuse(const qx::Vec2& a, const qx::Vec2& b, float d) const;
    // Intersection of segments ab and cd; false when parallel (also collinear) or outside either.
    bool GetCrossPoint(qx::Vec2& out, const qx::Vec2& a, const qx::Vec2& b, const qx::Vec2& c, const qx::Vec2& d) const;
    // Intersection of the lines ab and cd; false and out = (0, 0) when parallel.
    bool getIntersectionVec2(qx::Vec2& out, const qx::Vec2& a, const qx::Vec2& b, const qx::Vec2& c,
                             const qx::Vec2& d) const;
    // Strictly inside (a point on an edge is outside).
    bool isInTriangle(const qx::Vec2& p, const qx::Vec2& a, const qx::Vec2& b, const qx::Vec2& c) const;

    // Lines ab and cd in space: false when parallel or when they pass each other.
    bool getIntersectionVec3(qx::Vec3& out, const qx::Vec3& a, const qx::Vec3& b, const qx::Vec3& c,
                             const qx::Vec3& d) const;
    // Ray from origin along dir against triangle abc; out is the hit point.
    bool intersectRayTriangle(qx::Vec3& out, const qx::Vec3& origin, const qx::Vec3& dir, const qx::Vec3& a,
                              const qx::Vec3& b, const qx::Vec3& c) const;
    // Plane through a, b, c as (nx, ny, nz, d) with n.p + d = 0.
    struct Plane {
        float a, b, c, d;
    };
    Plane planeFunction(const qx::Vec3& a, const qx::Vec3& b, const qx::Vec3& c) const;
    // Where the line ab crosses the plane (a when parallel).
    qx::Vec3 crossPlaneToLine(const qx::Vec3& a, const qx::Vec3& b, const Plane& plane) const;
    qx::Vec3 vec3Bezier3(const qx::Vec3& a, const qx::Vec3& b, const qx::Vec3& c, float t) const;
    qx::Vec3 Vec3Bezier4(const qx::Vec3& a, const qx::Vec3& b, const qx::Vec3& c, const qx::Vec3& d, float t) const;
    // Foot of the perpendicular from p on line ab (a when a = b).
    qx::Vec3 vec3PointToLine(const qx::Vec3& a, const qx::Vec3& b, const qx::Vec3& p) const;
    // The point at distance d from p along the perpendicular to ab in the x-y plane; side true
    // is to the left of a->b.
    qx::Vec3 vec3RightAnglePt(const qx::Vec3& a, const qx::Vec3& b, const qx::Vec3& p, float d, bool side) const;

private:
    friend class Singleton<PointUtil>;
    PointUtil() = default;
};
