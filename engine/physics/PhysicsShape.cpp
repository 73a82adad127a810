/*
 * Builds Chipmunk shapes from checked geometry and keeps their material, masks and scale in step
 * with later changes. Each create function rejects bad input before allocating anything, makes a
 * cpShape that has no body yet, records area, centroid and moment per unit of mass for the
 * unscaled geometry, and ends in finish. Material setters write to the cpShape directly and
 * involve the body only when its mass is affected, while mask setters notify the world whose space
 * holds the body. applyScale rebuilds the cpShape from the recorded geometry, which itself stays
 * unchanged.
 */
#include "engine/physics/PhysicsShape.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include <algorithm>
#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_unsafe.h>
#include <cmath>

namespace qx {

namespace {
cpVect cpv(Vec2 v) { return cpVect{v.x, v.y}; }
Vec2 toVec(cpVect v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool validMaterial(const PhysicsMaterial& m) {
    return std::isfinite(m.density) && m.density >= 0 && std::isfinite(m.restitution) && m.restitution >= 0 &&
           std::isfinite(m.friction) && m.friction >= 0;
}
} // namespace

// Takes ownership of the cpShape, which the destructor frees. The user data pointer leads from a
// cpShape that Chipmunk hands back to this object.
PhysicsShape::PhysicsShape(Kind kind, cpShape* shape, const PhysicsMaterial& material)
    : _kind(kind), _shape(shape), _material(material) {
    cpShapeSetUserData(_shape, this);
    cpShapeSetElasticity(_shape, material.restitution);
    cpShapeSetFriction(_shape, material.friction);
}

// Chipmunk requires a shape to be out of its space before it is freed, so the last reference must
// not go while the space still holds it.
PhysicsShape::~PhysicsShape() { cpShapeFree(_shape); }

// The query reads the geometry Chipmunk cached at the last update of the shape; it does not move
// the shape to the body's current position first.
float PhysicsShape::distanceTo(const Vec2& point) const {
    cpPointQueryInfo info;
    return float(cpShapePointQuery(_shape, cpv(point), &info));
}

Rect PhysicsShape::getBoundingBox() const {
    const cpBB bb = cpShapeGetBB(_shape);
    return Rect(float(bb.l), float(bb.b), float(bb.r - bb.l), float(bb.t - bb.b));
}

// Last step of every create function: derives the inner radius from the geometry already filled
// in, then hands the new reference to the autorelease pool. A caller that wants to keep the shape
// must retain it or add it to a body.
PhysicsShape* PhysicsShape::finish(PhysicsShape* shape) {
    if (shape->_kind == Kind::Circle || shape->_kind == Kind::Segment) {
        shape->_innerRadius = shape->_radius;
    } else {
        // A convex hull: the nearest of the lines through its sides.
        const std::vector<Vec2>& p = shape->_points;
        float inner = INFINITY;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec2 a = p[i], b = p[(i + 1) % p.size()];
            const float length = (b - a).length();
            // Coinciding neighbours form no side, and dividing by their zero length would spoil
            // the minimum.
            if (length <= 0) continue;
            const Vec2 d = shape->_centroid - a;
            // Cross product over side length is the distance from the centroid to the side's line;
            // fabs makes the winding irrelevant. For a centred 100 x 40 box the bottom side gives
            // 100 * 20 / 100 = 20 and the right side 50, so the result is 20.
            inner = std::min(inner, std::fabs((b - a).x * d.y - (b - a).y * d.x) / length);
        }
        shape->_innerRadius = std::isfinite(inner) ? inner : 0.f;
    }
    shape->autorelease();
    return shape;
}

PhysicsShape* PhysicsShape::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    if (!(std::isfinite(radius) && radius > 0) || !finite(offset) || !validMaterial(material)) {
        QX_LOG_ERROR("physics", "circle shape: invalid radius %g, offset or material", radius);
        return nullptr;
    }
    auto* s = new PhysicsShape(Kind::Circle, cpCircleShapeNew(nullptr, radius, cpv(offset)), material);
    s->_radius = radius;
    s->_offset = offset;
    s->_area = static_cast<float>(cpAreaForCircle(0, radius));
    s->_centroid = offset;
    // Taken about the circle's own centre, so the offset plays no part: radius 10 gives 50.
    s->_momentPerMass = 0.5f * radius * radius;
    return finish(s);
}

PhysicsShape* PhysicsShape::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    if (!(std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0) ||
        !finite(offset) || !validMaterial(material)) {
        QX_LOG_ERROR("physics", "box shape: invalid size %g x %g, offset or material", size.width, size.height);
        return nullptr;
    }
    const float hw = size.width / 2, hh = size.height / 2;
    cpBB bb = cpBBNew(offset.x - hw, offset.y - hh, offset.x + hw, offset.y + hh);
    auto* s = new PhysicsShape(Kind::Box, cpBoxShapeNew2(nullptr, bb, 0), material);
    // Reads the corners back from Chipmunk, so the recorded hull has the same vertex order as the
    // shape.
    for (int i = 0; i < cpPolyShapeGetCount(s->_shape); ++i)
        s->_points.push_back(toVec(cpPolyShapeGetVert(s->_shape, i)));
    s->_area = size.width * size.height;
    s->_centroid = offset;
    // A 120 x 60 box gives (14400 + 3600) / 12 = 1500 per unit of mass.
    s->_momentPerMass = (size.width * size.width + size.height * size.height) / 12.f;
    return finish(s);
}

PhysicsShape* PhysicsShape::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                          const Vec2& offset) {
    if (!points || count < 3 || !finite(offset) || !validMaterial(material)) {
        QX_LOG_ERROR("physics", "polygon shape: needs 3 or more points and a valid offset and material (got %d)",
                     count);
        return nullptr;
    }
    std::vector<cpVect> verts(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!finite(points[i])) {
            QX_LOG_ERROR("physics", "polygon shape: point %d is not finite", i);
            return nullptr;
        }
        // The offset goes in before the hull is taken, so area, centroid and stored points all
        // describe the moved polygon.
        verts[static_cast<std::size_t>(i)] = cpv(points[i] + offset);
    }
    std::vector<cpVect> hull(verts.size());
    // Drops points inside the outline, so a square with a fifth point in its middle yields four
    // vertices. Points on one line leave no usable area and are refused below.
    const int hullCount = cpConvexHull(count, verts.data(), hull.data(), nullptr, 0.0);
    const double area = hullCount >= 3 ? cpAreaForPoly(hullCount, hull.data(), 0) : 0.0;
    if (!(area > 1e-6)) {
        QX_LOG_ERROR("physics", "polygon shape: the points enclose no area");
        return nullptr;
    }
    // The raw constructor takes the vertices as they are, which is allowed here because
    // cpConvexHull has already made them convex and correctly wound.
    auto* s = new PhysicsShape(Kind::Polygon, cpPolyShapeNewRaw(nullptr, hullCount, hull.data(), 0), material);
    for (int i = 0; i < hullCount; ++i)
        s->_points.push_back(toVec(hull[static_cast<std::size_t>(i)]));
    const cpVect c = cpCentroidForPoly(hullCount, hull.data());
    s->_area = static_cast<float>(area);
    s->_centroid = toVec(c);
    // Shifting by the negated centroid puts it at the origin, so the moment is about the centroid
    // and not the body's origin.
    s->_momentPerMass = static_cast<float>(cpMomentForPoly(1.0, hullCount, hull.data(), cpvneg(c), 0));
    return finish(s);
}

// Equal ends are accepted when there is thickness, which leaves a round dot; without thickness
// nothing would remain.
PhysicsShape* PhysicsShape::createSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                          float thickness) {
    if (!finite(a) || !finite(b) || !(std::isfinite(thickness) && thickness >= 0) || !validMaterial(material) ||
        (a == b && thickness == 0)) {
        QX_LOG_ERROR("physics", "segment shape: invalid ends, thickness %g or material", thickness);
        return nullptr;
    }
    const float r = thickness / 2;
    auto* s = new PhysicsShape(Kind::Segment, cpSegmentShapeNew(nullptr, cpv(a), cpv(b), r), material);
    s->_points = {a, b};
    s->_radius = r;
    s->_area = static_cast<float>(cpAreaForSegment(cpv(a), cpv(b), r));
    s->_centroid = (a + b) * 0.5f;
    // Ends relative to the midpoint keep the segment's distance from the body's origin out of the
    // moment.
    const Vec2 ha = a - s->_centroid, hb = b - s->_centroid;
    s->_momentPerMass = static_cast<float>(cpMomentForSegment(1.0, cpv(ha), cpv(hb), r));
    return finish(s);
}

// Invalid values leave the previous material untouched. Restitution and friction take effect
// through the cpShape alone, but a new density makes the body recompute its mass.
void PhysicsShape::setMaterial(const PhysicsMaterial& material) {
    QX_ASSERT(validMaterial(material), "material values must be finite and >= 0");
    if (!validMaterial(material)) return;
    const bool densityChanged = material.density != _material.density;
    _material = material;
    cpShapeSetElasticity(_shape, material.restitution);
    cpShapeSetFriction(_shape, material.friction);
    if (densityChanged && _body) _body->changed();
}

// Changes one value in a copy and goes through setMaterial, so the same validity check and mass
// update apply.
void PhysicsShape::setDensity(float density) {
    PhysicsMaterial m = _material;
    m.density = density;
    setMaterial(m);
}

void PhysicsShape::setRestitution(float restitution) {
    PhysicsMaterial m = _material;
    m.restitution = restitution;
    setMaterial(m);
}

void PhysicsShape::setFriction(float friction) {
    PhysicsMaterial m = _material;
    m.friction = friction;
    setMaterial(m);
}

void PhysicsShape::setCategoryBitmask(std::uint32_t mask) {
    _category = mask;
    masksChanged();
}
void PhysicsShape::setCollisionBitmask(std::uint32_t mask) {
    _collision = mask;
    masksChanged();
}
void PhysicsShape::setContactTestBitmask(std::uint32_t mask) {
    _contactTest = mask;
    masksChanged();
}

void PhysicsShape::masksChanged() {
    // A shape not registered in a space needs no notice: the stored masks are enough until it
    // enters one.
    if (_registered && _body && _body->_spaceWorld) _body->_spaceWorld->shapeMasksChanged(this);
}

// Always starts from the geometry as created, so scales replace each other: 2 followed by 3 gives
// three times the original size, not six. Area, centroid and moment are not rescaled.
void PhysicsShape::applyScale(Vec2 scale) {
    if (scale == _appliedScale) return;
    _appliedScale = scale;
    // Circles and thickness cannot stretch; they take the mean of the two axes.
    const double r = _radius * (std::fabs(scale.x) + std::fabs(scale.y)) * 0.5;
    auto scaled = [&](Vec2 p) { return cpVect{p.x * scale.x, p.y * scale.y}; };
    switch (_kind) {
    case Kind::Circle:
        // With radius 10 and scale (2, -1) the radius becomes 10 * (2 + 1) * 0.5 = 15; the offset
        // keeps the sign, so a mirrored node mirrors the circle's position.
        cpCircleShapeSetRadius(_shape, r);
        cpCircleShapeSetOffset(_shape, scaled(_offset));
        break;
    case Kind::Segment:
        cpSegmentShapeSetEndpoints(_shape, scaled(_points[0]), scaled(_points[1]));
        cpSegmentShapeSetRadius(_shape, r);
        break;
    case Kind::Box:
    case Kind::Polygon: {
        // cpPolyShapeSetVerts takes the hull again, which also fixes the winding of a mirror image.
        std::vector<cpVect> verts;
        verts.reserve(_points.size());
        for (Vec2 p : _points)
            verts.push_back(scaled(p));
        cpPolyShapeSetVerts(_shape, static_cast<int>(verts.size()), verts.data(), cpTransformIdentity);
        break;
    }
    }
}

} // namespace qx
