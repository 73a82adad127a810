/*
 * Wraps a Chipmunk body and keeps it in line with the settings, shapes and mass of a node's
 * physics body. Setters record the wanted state and call changed(), which hands the body to its
 * world for syncing or, outside any world, applies everything at once through applyBodySettings.
 * Velocities, limits and the gravity switch bypass that route and act on the Chipmunk body
 * directly. Removed shapes wait in a second list, still retained, until they can be let go.
 */
#include "engine/physics/PhysicsBody.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include <algorithm>
#include <chipmunk/chipmunk.h>
#include <cmath>

namespace qx {

namespace {
constexpr std::uint32_t kDefaultCategory = 0xFFFFFFFFu, kDefaultCollision = 0xFFFFFFFFu, kDefaultContactTest = 0;

}

// The mass and moment of 1 are only starting values; applyBodySettings replaces them for a dynamic
// body. The user data pointer is how velocityFunc finds its way back to this object.
PhysicsBody::PhysicsBody() : _body(cpBodyNew(1, 1)) { cpBodySetUserData(_body, this); }

PhysicsBody::~PhysicsBody() {
    QX_ASSERT(!_world && !_spaceWorld, "a body in a world is retained by it");
    // Both lists own one retain per shape. The links are cut in both directions before the
    // release, because a shape retained elsewhere outlives this body and must not point at the
    // freed cpBody.
    for (auto* list : {&_shapes, &_detached}) {
        for (PhysicsShape* s : *list) {
            cpShapeSetBody(s->_shape, nullptr);
            s->_body = nullptr;
            s->release();
        }
    }
    cpBodyFree(_body);
}

PhysicsBody* PhysicsBody::create() {
    auto* b = new PhysicsBody();
    b->autorelease();
    return b;
}

PhysicsBody* PhysicsBody::withShape(PhysicsShape* shape) {
    // The shape factories return null for invalid input, and that null is passed on to the caller
    // of the create functions.
    if (!shape) return nullptr;
    PhysicsBody* b = create();
    b->addShape(shape);
    return b;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    return withShape(PhysicsShape::createCircle(radius, material, offset));
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    return withShape(PhysicsShape::createBox(size, material, offset));
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset) {
    return withShape(PhysicsShape::createPolygon(points, count, material, offset));
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                            float thickness) {
    PhysicsBody* body = withShape(PhysicsShape::createSegment(a, b, material, thickness));
    if (body) body->setDynamic(false);
    return body;
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float thickness,
                                        const Vec2& offset) {
    // Written as a negated conjunction so that NaN fails as well as infinite, zero and negative
    // sizes.
    if (!(std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0)) {
        QX_LOG_ERROR("physics", "edge box: invalid size %g x %g", size.width, size.height);
        return nullptr;
    }
    const float hw = size.width / 2, hh = size.height / 2;
    const Vec2 corners[4] = {offset + Vec2(-hw, -hh), offset + Vec2(hw, -hh), offset + Vec2(hw, hh),
                             offset + Vec2(-hw, hh)};
    PhysicsShape* sides[4];
    // All four sides are made before the body, so one invalid segment gives null instead of a box
    // with a gap. The modulo joins the last corner (3) back to corner 0.
    for (int i = 0; i < 4; ++i) {
        sides[i] = PhysicsShape::createSegment(corners[i], corners[(i + 1) % 4], material, thickness);
        if (!sides[i]) return nullptr;
    }
    PhysicsBody* body = create();
    for (PhysicsShape* s : sides)
        body->addShape(s);
    body->setDynamic(false);
    return body;
}

// --- shapes ----------------------------------------------------------------------------------

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape) {
    QX_ASSERT(shape != nullptr, "addShape of null");
    QX_ASSERT(!shape || !shape->_body, "the shape is on a body already");
    if (!shape || shape->_body) return nullptr;
    // A shape removed during a step may still be waiting to leave the space.
    if (cpShapeGetSpace(shape->_shape)) {
        QX_LOG_ERROR("physics", "addShape: the shape has not left its world yet; add it after the step");
        return nullptr;
    }
    // The retain taken here is handed back when the shape leaves _detached or when the body is
    // destroyed.
    shape->retain();
    shape->_body = this;
    cpShapeSetBody(shape->_shape, _body);
    _shapes.push_back(shape);
    changed();
    return shape;
}

// While the sync is pending the shape still names this body as its owner, so addShape refuses it.
// Outside a world it is released before this call returns: a caller that wants to reuse the shape
// must hold its own retain.
void PhysicsBody::removeShape(PhysicsShape* shape) {
    auto it = std::find(_shapes.begin(), _shapes.end(), shape);
    if (it == _shapes.end()) return;
    _shapes.erase(it);
    _detached.push_back(shape); // keeps the retain until the shape is out of the space
    changed();
}

void PhysicsBody::removeAllShapes() {
    // Appends rather than replaces, as shapes removed earlier may still be waiting in _detached.
    _detached.insert(_detached.end(), _shapes.begin(), _shapes.end());
    _shapes.clear();
    changed();
}

PhysicsShape* PhysicsBody::getShape(int tag) const {
    for (PhysicsShape* s : _shapes)
        if (s->getTag() == tag) return s;
    return nullptr;
}

// --- attachment --------------------------------------------------------------------------------

void PhysicsBody::attachToNode(Node* node) {
    // A new node means a new place, so the position the body had before no longer counts.
    _node = node;
    _needsPlacement = true;
}

void PhysicsBody::detachFromNode() {
    _node = nullptr;
    if (_world) _world->removeBody(this);
}

void PhysicsBody::nodeEntered() {
    // A scene without a physics world leaves the body outside any simulation; nothing is reported.
    Scene* scene = _node ? _node->getScene() : nullptr;
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (world) world->addBody(this);
}

void PhysicsBody::nodeExited() {
    if (_world) _world->removeBody(this);
}

void PhysicsBody::removeFromWorld() {
    if (_world) _world->removeBody(this);
}

// --- behaviour ----------------------------------------------------------------------------------

void PhysicsBody::setDynamic(bool dynamic) {
    if (dynamic == _dynamic) return;
    _dynamic = dynamic;
    _needsPlacement = true;
    changed();
}

// Needs no changed(): only the velocity function depends on this flag, and that may be swapped
// even during a step.
void PhysicsBody::setGravityEnable(bool enable) {
    _gravityEnabled = enable;
    updateVelocityFunc();
}

void PhysicsBody::setRotationEnable(bool enable) {
    if (enable == _rotationEnabled) return;
    _rotationEnabled = enable;
    changed();
}

// _world and _spaceWorld differ while a move in or out is pending, for example after removal
// inside a contact callback. Both worlds are then asked to sync, but a body whose two pointers are
// equal is queued just once. Only with both null may the Chipmunk objects be changed here
// directly.
void PhysicsBody::changed() {
    if (_spaceWorld) _spaceWorld->requestSync(this);
    if (_world && _world != _spaceWorld) _world->requestSync(this);
    if (!_spaceWorld && !_world) {
        // Outside any space every change applies at once.
        for (PhysicsShape* s : _detached) {
            cpShapeSetBody(s->_shape, nullptr);
            s->_body = nullptr;
            s->release();
        }
        _detached.clear();
        applyBodySettings();
    }
}

// Sums the shapes' masses and mass-weighted centroids, then the moment about the resulting centre.
// Masses 1 at x = 0 and 3 at x = 4 give a centre of 12 / 4 = 3. Nothing is cached, so the result
// follows the current shapes and overrides even while a sync is pending.
PhysicsBody::MassData PhysicsBody::computeMass() const {
    double mass = 0, area = 0;
    double cx = 0, cy = 0, ax = 0, ay = 0;
    for (PhysicsShape* s : _shapes) {
        const double m = s->getMass(), a = s->getArea();
        mass += m;
        area += a;
        cx += m * s->_centroid.x;
        cy += m * s->_centroid.y;
        ax += a * s->_centroid.x;
        ay += a * s->_centroid.y;
    }
    // Without mass the area stands in for it (at a total of 1), so the body still turns sensibly.
    const bool byArea = !(mass > 0);
    // With neither mass nor area the total is 0; the centre then stays at the origin and the
    // weights below become 0, avoiding a division by zero.
    const double total = byArea ? area : mass;
    Vec2 cog;
    if (total > 0)
        cog = byArea ? Vec2(float(ax / total), float(ay / total)) : Vec2(float(cx / total), float(cy / total));
    double moment = 0;
    for (PhysicsShape* s : _shapes) {
        const double w = byArea ? (total > 0 ? s->getArea() / total : 0) : s->getMass();
        // Parallel axis theorem: each shape adds its own moment plus its weight times the squared
        // distance to the common centre. In the example above the distances add 1 * 9 + 3 * 1 =
        // 12.
        const Vec2 d = s->_centroid - cog;
        moment += w * (s->_momentPerMass + d.lengthSquared());
    }
    MassData out{byArea ? 1.f : float(mass), float(moment), cog};
    // A moment of zero, as for a body without shapes, would leave Chipmunk with an infinite
    // inverse, so the mass stands in for it. This must precede the scaling by the mass override.
    if (!(out.moment > 0)) out.moment = out.mass;
    if (_massOverride > 0) {
        // Scales the moment by the same factor as the mass: mass 2 with moment 10, overridden to
        // 6, gets moment 30. The moment is scaled first because the factor needs the old mass.
        out.moment *= _massOverride / out.mass;
        out.mass = _massOverride;
    }
    // Comes last so that an explicit moment is taken as given, not scaled by the mass override.
    if (_momentOverride > 0) out.moment = _momentOverride;
    return out;
}

void PhysicsBody::applyBodySettings() {
    // Called only while the space (if any) is unlocked.
    const cpBodyType type = _dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_KINEMATIC;
    // The type goes first: Chipmunk resets mass and moment on a type change and accepts a mass
    // only for dynamic bodies.
    if (cpBodyGetType(_body) != type) cpBodySetType(_body, type);
    // Read before the centre of gravity changes, so that it can be restored below.
    const cpVect origin = cpBodyGetPosition(_body);
    cpVect cog = cpvzero;
    if (_dynamic) {
        const MassData m = computeMass();
        cpBodySetMass(_body, m.mass);
        // An infinite moment has an inverse of zero, so no torque or contact can turn the body.
        cpBodySetMoment(_body, _rotationEnabled ? double(m.moment) : INFINITY);
        cog = cpVect{m.cog.x, m.cog.y};
        for (PhysicsShape* s : _shapes)
            s->applyScale({1, 1}); // dynamic shapes keep their size
    }
    // Changing the centre of gravity would move the origin: keep the origin where it is.
    if (!cpveql(cpBodyGetCenterOfGravity(_body), cog)) {
        cpBodySetCenterOfGravity(_body, cog);
        cpBodySetPosition(_body, origin);
    }
    updateVelocityFunc();
}

void PhysicsBody::updateVelocityFunc() {
    // The plain Chipmunk function when nothing needs ours: the common ball costs no extra call.
    const bool own =
        _dynamic && (!_gravityEnabled || std::isfinite(_velocityLimit) || std::isfinite(_angularVelocityLimit));
    // A kinematic body also gets the plain function, since its velocity comes from its node and
    // limits do not apply to it.
    cpBodySetVelocityUpdateFunc(_body, own ? velocityFunc : cpBodyUpdateVelocity);
    clampVelocity();
}

// Chipmunk calls this once per body and sub-step in place of its own integration. Passing zero
// gravity still leaves damping and accumulated forces in effect.
void PhysicsBody::velocityFunc(cpBody* body, cpVect gravity, double damping, double dt) {
    auto* b = static_cast<PhysicsBody*>(cpBodyGetUserData(body));
    cpBodyUpdateVelocity(body, b->_gravityEnabled ? gravity : cpvzero, damping, dt);
    // Chipmunk runs this before the contact solver, so the world clamps again after the sub-step.
    b->clampVelocity();
}

// --- motion ------------------------------------------------------------------------------------

Vec2 PhysicsBody::getPosition() const {
    const cpVect p = cpBodyGetPosition(_body);
    return {float(p.x), float(p.y)};
}

// Chipmunk angles are radians counter-clockwise, hence the sign: a quarter turn left, pi / 2,
// reads as -90.
float PhysicsBody::getRotation() const { return -radiansToDegrees(float(cpBodyGetAngle(_body))); }

void PhysicsBody::setVelocity(const Vec2& velocity) {
    if (!_dynamic) return;
    QX_ASSERT(std::isfinite(velocity.x) && std::isfinite(velocity.y), "velocity must be finite");
    // Repeats the assert's condition so that a build without asserts also drops the value; a NaN
    // velocity would spread to the position.
    if (!(std::isfinite(velocity.x) && std::isfinite(velocity.y))) return;
    cpBodySetVelocity(_body, cpVect{velocity.x, velocity.y});
    clampVelocity();
}

Vec2 PhysicsBody::getVelocity() const {
    const cpVect v = cpBodyGetVelocity(_body);
    return {float(v.x), float(v.y)};
}

void PhysicsBody::setAngularVelocity(float w) {
    if (!_dynamic || !std::isfinite(w)) return;
    cpBodySetAngularVelocity(_body, w);
    clampVelocity();
}

float PhysicsBody::getAngularVelocity() const { return float(cpBodyGetAngularVelocity(_body)); }

void PhysicsBody::setVelocityLimit(float limit) {
    // NaN is tested first because std::max(NaN, 0) returns NaN, and comparisons with it would
    // silently switch the clamp off. The new limit also applies to the current velocity at once,
    // through updateVelocityFunc.
    _velocityLimit = std::isnan(limit) ? std::numeric_limits<float>::infinity() : std::max(limit, 0.f);
    updateVelocityFunc();
}

void PhysicsBody::setAngularVelocityLimit(float limit) {
    _angularVelocityLimit = std::isnan(limit) ? std::numeric_limits<float>::infinity() : std::max(limit, 0.f);
    updateVelocityFunc();
}

void PhysicsBody::clampVelocity() {
    // Asks Chipmunk for the type instead of reading _dynamic, which may already hold a change that
    // is still waiting for the sync.
    if (cpBodyGetType(_body) != CP_BODY_TYPE_DYNAMIC) return;
    const cpVect v = cpBodyGetVelocity(_body);
    // Compares squares, so the root is taken only when the speed is over the limit, where it
    // cannot be zero. With limit 100 a velocity of (300, 400) has 250000 > 10000 and is scaled by
    // 100 / 500 to (60, 80). An infinite limit never triggers.
    const double speed2 = cpvlengthsq(v);
    if (speed2 > double(_velocityLimit) * _velocityLimit)
        cpBodySetVelocity(_body, cpvmult(v, _velocityLimit / std::sqrt(speed2)));
    const double w = cpBodyGetAngularVelocity(_body);
    // Limits the magnitude and keeps the direction of spin.
    if (std::fabs(w) > _angularVelocityLimit)
        cpBodySetAngularVelocity(_body, std::copysign(double(_angularVelocityLimit), w));
}

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
    if (!_dynamic) return;
    // The offset is added to the origin without being rotated with the body. The origin need not
    // be the centre of gravity, so even a zero offset can make the body spin.
    const cpVect p = cpBodyGetPosition(_body);
    cpBodyApplyImpulseAtWorldPoint(_body, cpVect{impulse.x, impulse.y}, cpvadd(p, cpVect{offset.x, offset.y}));
    clampVelocity();
}

// --- mass --------------------------------------------------------------------------------------

float PhysicsBody::getMass() const { return computeMass().mass; }
// Reports infinity when rotation is off, matching what applyBodySettings gives Chipmunk.
float PhysicsBody::getMoment() const { return _rotationEnabled ? computeMass().moment : INFINITY; }

void PhysicsBody::setMass(float mass) {
    QX_ASSERT(std::isfinite(mass) && mass > 0, "mass must be > 0 and finite");
    // Zero is the stored sign for "no override", so only positive values can be accepted; once
    // set, an override can be changed but not cleared.
    if (!(std::isfinite(mass) && mass > 0)) return;
    _massOverride = mass;
    changed();
}

void PhysicsBody::setMoment(float moment) {
    QX_ASSERT(std::isfinite(moment) && moment > 0, "moment must be > 0 and finite");
    if (!(std::isfinite(moment) && moment > 0)) return;
    _momentOverride = moment;
    changed();
}

// --- filtering ----------------------------------------------------------------------------------

void PhysicsBody::setCategoryBitmask(std::uint32_t mask) {
    // Reaches only the shapes present now; a shape added later keeps its own mask. The same holds
    // for the two setters below.
    for (PhysicsShape* s : _shapes)
        s->setCategoryBitmask(mask);
}
void PhysicsBody::setCollisionBitmask(std::uint32_t mask) {
    for (PhysicsShape* s : _shapes)
        s->setCollisionBitmask(mask);
}
void PhysicsBody::setContactTestBitmask(std::uint32_t mask) {
    for (PhysicsShape* s : _shapes)
        s->setContactTestBitmask(mask);
}
std::uint32_t PhysicsBody::getCategoryBitmask() const {
    // Shapes may carry different masks, so this speaks for the first one only.
    return _shapes.empty() ? kDefaultCategory : _shapes[0]->getCategoryBitmask();
}
std::uint32_t PhysicsBody::getCollisionBitmask() const {
    return _shapes.empty() ? kDefaultCollision : _shapes[0]->getCollisionBitmask();
}
std::uint32_t PhysicsBody::getContactTestBitmask() const {
    return _shapes.empty() ? kDefaultContactTest : _shapes[0]->getContactTestBitmask();
}

} // namespace qx
