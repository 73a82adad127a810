#pragma once
// One collision shape of a PhysicsBody: circle, box, convex polygon or segment.
//
// Geometry is in the body's space (points): the body's origin is its node's position (the
// node's anchor point). A shape belongs to at most one body and stays on it until removed;
// it is retained by the body. Shapes of non-dynamic bodies follow their node's world scale
// (see PhysicsBody); dynamic bodies keep the size the shape was created with.
//
// Filtering (32-bit masks, defaults: category all, collision all, contact test none):
//   two shapes collide    when (catA & collisionB) && (catB & collisionA)
//   a contact is reported when (catA & contactTestB) && (catB & contactTestA)
// A reported pair that does not collide passes through but still reaches the contact
// listeners. Mask changes apply to pairs that start touching afterwards.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/physics/PhysicsMaterial.h"
#include <cstdint>
#include <vector>

struct cpShape;

namespace qx {

class PhysicsBody;
class PhysicsWorld;

class PhysicsShape : public Ref {
public:
    enum class Kind { Circle, Box, Polygon, Segment };

    // Each returns an autoreleased shape, or null (one error logged) for a non-positive or
    // non-finite size or radius, fewer than 3 points, or points that enclose no area.
    static PhysicsShape* createCircle(float radius, const PhysicsMaterial& material = kPhysicsMaterialDefault,
                                      const Vec2& offset = Vec2::zero());
    static PhysicsShape* createBox(const Size& size, const PhysicsMaterial& material = kPhysicsMaterialDefault,
                                   const Vec2& offset = Vec2::zero());
    // The convex hull of the points (any winding), each moved by offset.
    static PhysicsShape* createPolygon(const Vec2* points, int count,
                                       const PhysicsMaterial& material = kPhysicsMaterialDefault,
                                       const Vec2& offset = Vec2::zero());
    // A segment from a to b with rounded ends, thickness points across (0: a thin line).
    // Meant for walls of non-dynamic bodies; it has mass only when thick.
    static PhysicsShape* createSegment(const Vec2& a, const Vec2& b,
                                       const PhysicsMaterial& material = kPhysicsMaterialDefault,
                                       float thickness = 0.f);

    Kind getKind() const { return _kind; }
    // The body this shape is on, or null.
    PhysicsBody* getBody() const { return _body; }

    const PhysicsMaterial& getMaterial() const { return _material; }
    void setMaterial(const PhysicsMaterial& material);
    // Density changes the body's mass (dynamic bodies).
    void setDensity(float density);
    void setRestitution(float restitution);
    void setFriction(float friction);

    // As created (unscaled): area in square points, mass = density * area, centroid in body space.
    float getArea() const { return _area; }
    float getMass() const { return _material.density * _area; }
    Vec2 getCenter() const { return _centroid; }
    // Circle: the radius; segment: half the thickness; 0 otherwise.
    float getRadius() const { return _radius; }
    // The largest circle about the centroid inside the shape, as created: a circle's radius,
    // half a segment's thickness, the centroid's distance to the nearest side of a polygon.
    float getInnerRadius() const { return _innerRadius; }
    // Box and polygon: the hull; segment: the two ends; circle: empty.
    const std::vector<Vec2>& getPoints() const { return _points; }
    // Signed distance in points from point (the scene's space) to the shape where the world
    // last placed it: negative inside, 0 on the outline. Meaningful while the shape's body is
    // in a world.
    float distanceTo(const Vec2& point) const;
    // The box (scene space) around the shape where the world last placed it; a cheap first
    // test before distanceTo. Meaningful while the shape's body is in a world.
    Rect getBoundingBox() const;

    void setCategoryBitmask(std::uint32_t mask);
    std::uint32_t getCategoryBitmask() const { return _category; }
    void setCollisionBitmask(std::uint32_t mask);
    std::uint32_t getCollisionBitmask() const { return _collision; }
    void setContactTestBitmask(std::uint32_t mask);
    std::uint32_t getContactTestBitmask() const { return _contactTest; }

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

    // Two-way rules of the header comment.
    static bool collides(const PhysicsShape& a, const PhysicsShape& b) {
        return (a._category & b._collision) && (b._category & a._collision);
    }
    static bool reportsContact(const PhysicsShape& a, const PhysicsShape& b) {
        return (a._category & b._contactTest) && (b._category & a._contactTest);
    }

private:
    friend class PhysicsBody;
    friend class PhysicsWorld;
    PhysicsShape(Kind kind, cpShape* shape, const PhysicsMaterial& material);
    ~PhysicsShape() override;
    static PhysicsShape* finish(PhysicsShape* shape);
    // Rebuilds the Chipmunk geometry at this scale of the created geometry.
    void applyScale(Vec2 scale);
    void masksChanged();

    Kind _kind;
    cpShape* _shape;
    PhysicsBody* _body = nullptr; // not retained: the body retains its shapes
    PhysicsMaterial _material;
    std::vector<Vec2> _points;
    Vec2 _offset; // circle centre
    float _radius = 0;
    float _innerRadius = 0;
    float _area = 0;
    Vec2 _centroid;
    float _momentPerMass = 0; // about the centroid
    Vec2 _appliedScale{1, 1};
    std::uint32_t _category = 0xFFFFFFFFu, _collision = 0xFFFFFFFFu, _contactTest = 0;
    // What the world counted for this shape when it entered the space (see PhysicsWorld).
    std::uint32_t _registeredCategory = 0, _registeredTest = 0;
    bool _registered = false;
    int _tag = 0;
};

} // namespace qx
