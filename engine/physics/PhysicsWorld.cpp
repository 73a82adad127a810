/*
 * Runs a scene's simulation on a Chipmunk space and keeps bodies and nodes in agreement. A step
 * picks a sub-step count, gives non-dynamic bodies the velocities that carry them to their nodes,
 * then repeats the space step, the queued changes, the velocity limits and the write-back to
 * nodes. Membership changes go through requestSync, which applies them at once, or queues them
 * while Chipmunk holds the space locked; syncBody then compares the wanted state with the actual
 * one. Shape filters are kept wide enough for contact reports, and onBegin makes the exact
 * decision and notifies listeners.
 */
#include "engine/physics/PhysicsWorld.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include <algorithm>
#include <chipmunk/chipmunk.h>
#include <cmath>

namespace qx {

namespace {
constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;
constexpr double kTwoPi = 6.283185307179586;

// Inside this namespace the name hides Chipmunk's two-number cpv, so calls with a pair of
// coordinates have to be written ::cpv.
cpVect cpv(Vec2 v) { return cpVect{v.x, v.y}; }
Vec2 toVec(cpVect v) { return {float(v.x), float(v.y)}; }

// Physics lives in the scene's space: the transforms stop below the root.
AffineTransform toScene(const Node* node) {
    if (!node->getParent()) return AffineTransform::identity();
    AffineTransform t = node->getNodeToParentTransform();
    // The loop ends at the child of the root, so the root's own position, rotation and scale do
    // not enter the result. A node without a parent is the root itself and gets the identity.
    for (const Node* p = node->getParent(); p && p->getParent(); p = p->getParent())
        t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform parentToScene(const Node* node) {
    const Node* parent = node->getParent();
    return parent ? toScene(parent) : AffineTransform::identity();
}

// Where a node puts its body, in the scene's space. The scale is kept apart because Chipmunk
// bodies have none; it has to be applied to the shapes instead.
struct Pose {
    Vec2 position;
    double angle; // radians counter-clockwise
    Vec2 scale;
};

Pose poseOf(const Node* node) {
    const AffineTransform p = parentToScene(node);
    // Node rotation runs clockwise in degrees and body angles counter-clockwise in radians, hence
    // the subtraction below: a rotation of 90 under an unturned parent gives an angle of -pi/2.
    const double parentAngle = std::atan2(p.b, p.a);
    const float sx = std::hypot(p.a, p.b);
    // Dividing the determinant by sx keeps the sign of a mirrored parent: a = 2, d = -1 with b = c
    // = 0 gives sx = 2 and sy = -1. A parent with no width yields 0 rather than a division by
    // zero.
    const float sy = sx > 0 ? (p.a * p.d - p.b * p.c) / sx : 0.f;
    return {p.apply(node->getPosition()),
            parentAngle - degreesToRadians(node->getRotation()),
            {sx * node->getScaleX(), sy * node->getScaleY()}};
}

// Shapes cannot shrink to nothing: Chipmunk needs a polygon with an area.
float usableScale(float s) {
    constexpr float kMin = 1e-3f;
    if (!std::isfinite(s)) return 1.f;
    return std::fabs(s) < kMin ? std::copysign(kMin, s) : s;
}

// The category Chipmunk filters with: a shape in no category that tests others still has to
// meet them.
std::uint32_t filterCategory(const PhysicsShape& s) {
    return s.getCategoryBitmask() ? s.getCategoryBitmask() : (s.getContactTestBitmask() ? kAllBits : 0u);
}
} // namespace

// The default handler covers the collision pairs that have no handler of their own. Its callbacks
// are plain function pointers, so the lambdas capture nothing and reach the world through
// userData.
PhysicsWorld::PhysicsWorld(Scene* scene) : _scene(scene), _space(cpSpaceNew()) {
    cpSpaceSetGravity(_space, cpv(_gravity));
    cpSpaceSetIterations(_space, 10);
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(_space);
    handler->userData = this;
    handler->beginFunc = [](cpArbiter* arb, cpSpace*, cpDataPointer data) -> cpBool {
        return static_cast<PhysicsWorld*>(data)->onBegin(arb);
    };
    handler->separateFunc = [](cpArbiter* arb, cpSpace*, cpDataPointer data) {
        static_cast<PhysicsWorld*>(data)->onSeparate(arb);
    };
}

// Teardown empties the space by hand instead of going through requestSync. The two local vectors
// hold the last references until the function returns, which is after cpSpaceFree, so no body or
// node dies while the space still points at its shapes.
PhysicsWorld::~PhysicsWorld() {
    // Must come first: removing shapes below can run the separate callback, and this flag keeps
    // listeners from being called by a world that is going away.
    _destroying = true;
    // Keep bodies and nodes alive until the space is gone; releasing them may destroy nodes.
    std::vector<RefPtr<PhysicsBody>> bodies;
    std::vector<RefPtr<Node>> nodes;
    for (PhysicsBody* b : _bodies) {
        bodies.emplace_back(b);
        b->_world = nullptr;
        b->release();
    }
    _bodies.clear();
    // Queued bodies may already have left _bodies while still being in the space, so they need the
    // same cleanup. A body found in both lists is handled once, as its _spaceWorld is null the
    // second time.
    for (Pending& p : _pending) {
        bodies.push_back(p.body);
        nodes.push_back(p.node);
    }
    _pending.clear();
    for (auto& b : bodies) {
        if (b->_pendingIn == this) b->_pendingIn = nullptr;
        if (b->_spaceWorld != this) continue;
        // Detached shapes no longer belong to the body's list but can still be in the space,
        // waiting for a sync.
        for (auto* list : {&b->_shapes, &b->_detached})
            for (PhysicsShape* s : *list)
                if (cpShapeGetSpace(s->_shape) == _space) cpSpaceRemoveShape(_space, s->_shape);
        if (cpBodyGetSpace(b->_body) == _space) cpSpaceRemoveBody(_space, b->_body);
        b->_spaceWorld = nullptr;
        b->_needsPlacement = true;
    }
    _listeners.clear();
    cpSpaceFree(_space);
    _space = nullptr;
}

// --- settings ---------------------------------------------------------------------------------

void PhysicsWorld::setGravity(const Vec2& gravity) {
    // The test below repeats the assertion so that a bad value is dropped, and the old one kept,
    // when execution goes on past the assertion. The other setters follow the same pattern.
    QX_ASSERT(std::isfinite(gravity.x) && std::isfinite(gravity.y), "gravity must be finite");
    if (!(std::isfinite(gravity.x) && std::isfinite(gravity.y))) return;
    _gravity = gravity;
    cpSpaceSetGravity(_space, cpv(gravity));
}

void PhysicsWorld::setSpeed(float speed) {
    QX_ASSERT(std::isfinite(speed) && speed >= 0, "speed must be >= 0 and finite");
    if (std::isfinite(speed) && speed >= 0) _speed = speed;
}

void PhysicsWorld::setMaxSubStep(float seconds) {
    QX_ASSERT(std::isfinite(seconds) && seconds > 0, "the longest sub-step must be > 0");
    if (std::isfinite(seconds) && seconds > 0) _maxSubStep = seconds;
}

void PhysicsWorld::setMaxTravel(float radii) {
    QX_ASSERT(std::isfinite(radii) && radii >= 0, "the longest travel must be >= 0");
    if (std::isfinite(radii) && radii >= 0) _maxTravel = radii;
}

void PhysicsWorld::setMaxSubSteps(int count) {
    QX_ASSERT(count >= 1, "at least one sub-step");
    if (count >= 1) _maxSubSteps = count;
}

void PhysicsWorld::setIterations(int iterations) {
    QX_ASSERT(iterations >= 1, "at least one iteration");
    if (iterations >= 1) cpSpaceSetIterations(_space, iterations);
}

bool PhysicsWorld::isLocked() const { return cpSpaceIsLocked(_space); }

// --- stepping ----------------------------------------------------------------------------------

void PhysicsWorld::update(float dt) {
    if (_autoStep) step(dt);
}

// A step without time, from a zero, negative or non-finite dt or a speed of 0, runs no sub-step
// but still lets bodies jump to their nodes through followNodes.
void PhysicsWorld::step(float dt) {
    QX_ASSERT(!isLocked(), "PhysicsWorld::step from inside a physics callback");
    if (isLocked()) return;
    const double total = std::isfinite(dt) && dt > 0 ? double(dt) * _speed : 0.0;
    int count = 0;
    double sub = 0;
    // Poses measured in an earlier step must not be reused; followNodes computes a pose itself
    // where there is no valid entry here.
    _follow.clear();
    if (total > 0) {
        const double kinematicTravel = _maxTravel > 0 ? measureFollowers() : 0.0;
        double longest = 0;
        // When the count is capped, the sub-step stays at its longest and the rest of the time is
        // dropped. A second at a limit of 1/120 s needs 120 sub-steps; capped at 32, it simulates
        // 32/120 s.
        count = subStepsFor(total, kinematicTravel, longest);
        // The small allowance keeps 2/60 s at a limit of 1/120 s at 4 sub-steps despite rounding.
        sub = std::min(total / count, longest * (1 + 1e-6));
    }
    _lastSubSteps = count;
    // Takes the time that will really be simulated, not total, so that non-dynamic bodies arrive
    // at their nodes with the last sub-step even when time is dropped.
    followNodes(count * sub);
    // Listeners are gathered once per step, at the first contact (a scene-graph walk).
    _listenersFresh = false;
    _stepping = true;
    for (int i = 0; i < count; ++i) {
        cpSpaceStep(_space, sub);
        // The space is unlocked again here, so queued changes can be applied. Velocities are
        // limited before the next sub-step uses them to move bodies, and nodes are written last so
        // that they show the settled state.
        flushPending();
        clampVelocities();
        writeBackToNodes();
        // Nodes the hook moved take their bodies along.
        if (i == count - 1 && _stepEndHook && _stepEndHook()) writeBackToNodes();
    }
    _stepping = false;
    _listeners.clear();
    _listenersFresh = false;
}

// Distance is the straight move plus the turn times the farthest reach, an upper bound for any
// point: 3 points of movement and a turn of 0.1 radians at a reach of 20 give 5.
double PhysicsWorld::measureFollowers() {
    // One entry per body, matched by index, so _bodies must not change before followNodes has read
    // them. Skipped bodies keep an invalid entry.
    _follow.assign(_bodies.size(), Follow{});
    double fastest = 0;
    for (std::size_t i = 0; i < _bodies.size(); ++i) {
        const PhysicsBody* body = _bodies[i];
        const Node* node = body->_node;
        if (!node || body->_dynamic || body->_needsPlacement) continue; // a placement jumps
        const Pose pose = poseOf(node);
        _follow[i] = {true, pose.position, pose.angle, pose.scale};
        const cpBody* cb = body->_body;
        const cpVect from = cpBodyGetPosition(cb);
        // The remainder picks the shorter way round: from 3.1 to -3.1 radians is a turn of about
        // 0.08, not 6.2.
        const double turn = std::fabs(std::remainder(pose.angle - cpBodyGetAngle(cb), kTwoPi));
        double reach = 0; // of the farthest point of its shapes from the body
        if (turn > 0) {
            for (const PhysicsShape* s : body->_shapes) {
                const cpBB bb = cpShapeGetBB(s->_shape);
                for (const cpVect corner : {::cpv(bb.l, bb.b), ::cpv(bb.r, bb.b), ::cpv(bb.l, bb.t), ::cpv(bb.r, bb.t)})
                    reach = std::max(reach, cpvdist(corner, from));
            }
        }
        fastest = std::max(fastest, cpvdist(cpv(pose.position), from) + turn * reach);
    }
    return fastest;
}

// Each bounded body asks for its top speed times the total time, divided by the travel allowed per
// sub-step. A centred circle of radius 10 limited to 600 points per second may move 5 points, so
// 1/60 s needs 2 sub-steps and longest becomes 1/120 s.
int PhysicsWorld::subStepsFor(double total, double kinematicTravel, double& longest) const {
    bool timeLimited = false, anyDynamic = false;
    double need = 1;                  // sub-steps
    double smallestRadius = INFINITY; // of the bounded dynamic bodies
    longest = INFINITY;
    for (const PhysicsBody* b : _bodies) {
        if (!b->_dynamic || b->_spaceWorld != this || b->_shapes.empty()) continue;
        anyDynamic = true;
        double radius = INFINITY, pivotReach = 0; // from the centre of gravity, which it turns about
        const cpVect cog = cpBodyGetCenterOfGravity(b->_body);
        for (const PhysicsShape* s : b->_shapes) {
            radius = std::min(radius, double(s->getInnerRadius()));
            if (s->_kind == PhysicsShape::Kind::Circle) {
                pivotReach = std::max(pivotReach, cpvdist(cpv(s->_offset), cog));
            } else {
                for (const Vec2& p : s->_points)
                    pivotReach = std::max(pivotReach, cpvdist(cpv(p), cog) + s->_radius);
            }
        }
        // Without a travel limit, a positive radius or a velocity limit there is no distance to
        // divide by, so this body makes the whole step subject to the time limit instead.
        if (_maxTravel <= 0 || !(radius > 0) || !std::isfinite(b->_velocityLimit)) {
            timeLimited = true;
            continue;
        }
        double speed = b->_velocityLimit; // of any point of the body, points per second
        // A circle centred on its centre of gravity covers the same area however fast it spins, so
        // its reach is 0 and it needs no angular limit.
        if (pivotReach > 0 && b->_rotationEnabled) {
            if (!std::isfinite(b->_angularVelocityLimit)) {
                timeLimited = true;
                continue;
            }
            // Rim speed adds to the body's own: a limit of 10 radians per second at a reach of 30
            // points adds 300 points per second.
            speed += b->_angularVelocityLimit * pivotReach;
        }
        const double allowed = _maxTravel * radius;
        need = std::max(need, speed * total / allowed);
        if (speed > 0) longest = std::min(longest, allowed / speed);
        smallestRadius = std::min(smallestRadius, radius);
    }
    // A moving non-dynamic body keeps to the same share of the smallest radius: two that meet
    // head-on close in by at most twice that share in a sub-step.
    if (std::isfinite(smallestRadius)) need = std::max(need, kinematicTravel / (_maxTravel * smallestRadius));
    // With travel limiting on and no dynamic body in the space, neither limit applies and need
    // stays 1.
    if (timeLimited || (!anyDynamic && _maxTravel <= 0)) {
        need = std::max(need, total / _maxSubStep);
        longest = std::min(longest, double(_maxSubStep));
    }
    return std::clamp(int(std::ceil(need - 1e-6)), 1, _maxSubSteps);
}

// A jump, not a motion. A non-dynamic body loses its velocity so that contacts do not feel the
// jump, and its shapes take the node's scale; a dynamic body keeps its velocity and its shapes are
// not rescaled here.
void PhysicsWorld::placeFromNode(PhysicsBody* body) {
    body->_needsPlacement = false;
    Node* node = body->_node;
    if (!node) return;
    const Pose pose = poseOf(node);
    cpBody* cb = body->_body;
    if (!body->_dynamic) {
        const Vec2 scale(usableScale(pose.scale.x), usableScale(pose.scale.y));
        for (PhysicsShape* s : body->_shapes)
            s->applyScale(scale);
        cpBodySetVelocity(cb, cpvzero);
        cpBodySetAngularVelocity(cb, 0);
    }
    cpBodySetPosition(cb, cpv(pose.position));
    cpBodySetAngle(cb, pose.angle);
    // Chipmunk's index still has the shapes at the old place after a direct move, so they are
    // reindexed when the body is in this space.
    if (cpBodyGetSpace(cb) == _space) cpSpaceReindexShapesForBody(_space, cb);
    // The node's own values are recorded; a later difference from them is how followNodes and
    // writeBackToNodes recognise that something else moved the node.
    body->_nodePosition = node->getPosition();
    body->_nodeRotation = node->getRotation();
}

void PhysicsWorld::followNodes(double stepSeconds) {
    for (std::size_t i = 0; i < _bodies.size(); ++i) {
        PhysicsBody* body = _bodies[i];
        Node* node = body->_node;
        if (!node) continue;
        if (body->_needsPlacement) {
            placeFromNode(body);
            continue;
        }
        if (body->_dynamic) {
            // Moved by hand or by an action since the body last wrote it: the body goes along.
            if (node->getPosition() != body->_nodePosition || node->getRotation() != body->_nodeRotation)
                placeFromNode(body);
            continue;
        }
        const Pose pose = i < _follow.size() && _follow[i].valid
                              ? Pose{_follow[i].position, _follow[i].angle, _follow[i].scale}
                              : poseOf(node);
        cpBody* cb = body->_body;
        const Vec2 scale(usableScale(pose.scale.x), usableScale(pose.scale.y));
        bool reshaped = false;
        for (PhysicsShape* s : body->_shapes) {
            if (s->_appliedScale == scale) continue;
            s->applyScale(scale);
            reshaped = true;
        }
        // No time means no velocity can carry the body to its node, and the division below would
        // be by zero.
        if (stepSeconds <= 0) {
            placeFromNode(body);
            continue;
        }
        // Moving with a velocity (rather than jumping) lets contacts feel the motion; the step
        // integrates it to the node's pose and updates the index.
        const cpVect from = cpBodyGetPosition(cb);
        // A node that went from x = 100 to x = 110 in a step of 1/60 s gives its body 600 points
        // per second, spread evenly over the sub-steps.
        const cpVect v = cpvmult(cpvsub(cpv(pose.position), from), 1.0 / stepSeconds);
        const double w = std::remainder(pose.angle - cpBodyGetAngle(cb), kTwoPi) / stepSeconds;
        if (!cpveql(v, cpBodyGetVelocity(cb))) cpBodySetVelocity(cb, v);
        if (w != cpBodyGetAngularVelocity(cb)) cpBodySetAngularVelocity(cb, w);
        if (reshaped) cpSpaceReindexShapesForBody(_space, cb);
    }
}

// Inverse of poseOf: body poses are taken from scene space back into the space of each node's
// parent. The parent's inverse transform is kept while neighbouring bodies in the list share that
// parent.
void PhysicsWorld::writeBackToNodes() {
    const Node* cachedParent = nullptr;
    AffineTransform toParent;
    double parentAngle = 0;
    for (std::size_t i = 0; i < _bodies.size(); ++i) {
        PhysicsBody* body = _bodies[i];
        Node* node = body->_node;
        if (!body->_dynamic || !node || body->_spaceWorld != this) continue;
        // The node wins over the simulation here: if it differs from what was last recorded, the
        // body goes to the node and the simulated pose of this sub-step is discarded.
        if (node->getPosition() != body->_nodePosition || node->getRotation() != body->_nodeRotation) {
            placeFromNode(body); // moved inside a callback
            continue;
        }
        if (node->getParent() != cachedParent || !cachedParent) {
            cachedParent = node->getParent();
            const AffineTransform p = parentToScene(node);
            toParent = p.inverse();
            parentAngle = std::atan2(p.b, p.a);
        }
        const cpBody* cb = body->_body;
        const Vec2 position = toParent.apply(toVec(cpBodyGetPosition(cb)));
        const float rotation = radiansToDegrees(float(parentAngle - cpBodyGetAngle(cb)));
        if (position != node->getPosition()) node->setPosition(position);
        if (rotation != node->getRotation()) node->setRotation(rotation);
        // Read back through the getters because later comparisons use those same getters.
        body->_nodePosition = node->getPosition();
        body->_nodeRotation = node->getRotation();
        // A body node with children may be the parent of a later one.
        if (node->getChildrenCount() > 0) cachedParent = nullptr;
    }
}

void PhysicsWorld::clampVelocities() {
    for (PhysicsBody* body : _bodies)
        if (body->_dynamic && (std::isfinite(body->_velocityLimit) || std::isfinite(body->_angularVelocityLimit)))
            body->clampVelocity();
}

// --- bodies ------------------------------------------------------------------------------------

PhysicsBody* PhysicsWorld::getBody(int tag) const {
    for (PhysicsBody* b : _bodies)
        if (b->getTag() == tag) return b;
    return nullptr;
}

// The body is marked for placement before the sync, so it starts at its node's pose. If the space
// is locked, it is already listed in _bodies but enters the space only after the sub-step.
void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || body->_world == this) return;
    if (body->_world) body->_world->removeBody(body);
    body->retain();
    body->_world = this;
    body->_worldIndex = _bodies.size();
    _bodies.push_back(body);
    body->_needsPlacement = true;
    requestSync(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->_world != this) return;
    const std::size_t i = body->_worldIndex;
    QX_ASSERT(i < _bodies.size() && _bodies[i] == body, "body index out of step");
    // The last body fills the gap, which avoids shifting the rest but changes the order: removing
    // B from A, B, C, D leaves A, D, C. Its stored index must be updated with it; removing the
    // last body just assigns it to itself.
    _bodies[i] = _bodies.back();
    _bodies[i]->_worldIndex = i;
    _bodies.pop_back();
    body->_world = nullptr;
    requestSync(body); // keeps the body (and its node) until it has left the space
    body->release();
}

void PhysicsWorld::removeAllBodies() {
    // Iterates over a copy, since removeBody reorders and shrinks _bodies.
    std::vector<RefPtr<PhysicsBody>> all(_bodies.begin(), _bodies.end());
    for (auto& b : all)
        removeBody(b);
}

void PhysicsWorld::requestSync(PhysicsBody* body) {
    if (cpSpaceIsLocked(_space)) {
        // Chipmunk aborts on changes inside the step; they wait for the end of the sub-step.
        if (body->_pendingIn != this) {
            body->_pendingIn = this;
            _pending.push_back({body, body->_node});
        }
        return;
    }
    syncBody(body);
    flushPending(); // removals may have run separate callbacks that asked for more
}

void PhysicsWorld::flushPending() {
    while (!_pending.empty()) {
        // Syncing can queue further bodies, so the queue is swapped out before iterating, and the
        // outer loop runs until nothing new arrives.
        std::vector<Pending> batch;
        batch.swap(_pending);
        for (Pending& p : batch) {
            // Cleared before the sync so that a request made during it can queue the body again.
            if (p.body->_pendingIn == this) p.body->_pendingIn = nullptr;
            syncBody(p.body);
        }
    }
}

// Compares the world the body belongs to with the space it is in and applies the difference, so a
// repeated call with nothing to change leaves membership alone. The guard keeps the body alive if
// a removal drops its last other reference.
void PhysicsWorld::syncBody(PhysicsBody* body) {
    RefPtr<PhysicsBody> guard(body);
    const bool wanted = body->_world == this;
    if (body->_spaceWorld && body->_spaceWorld != this) {
        // Still in the other world's space: that world hands it over once it has left.
        body->_spaceWorld->requestSync(body);
        return;
    }
    if (!body->_detached.empty()) {
        std::vector<PhysicsShape*> detached;
        detached.swap(body->_detached);
        // Two passes: a removal may run separate callbacks, and these still find all the detached
        // shapes bound to their body. Chipmunk also demands that a shape be out of the space
        // before its body is changed.
        for (PhysicsShape* s : detached) {
            if (cpShapeGetSpace(s->_shape) != _space) continue;
            unregisterShape(s);
            cpSpaceRemoveShape(_space, s->_shape);
        }
        for (PhysicsShape* s : detached) {
            cpShapeSetBody(s->_shape, nullptr);
            s->_body = nullptr;
            s->release();
        }
    }
    cpBody* cb = body->_body;
    if (wanted) {
        body->applyBodySettings();
        if (!cpBodyGetSpace(cb)) {
            cpSpaceAddBody(_space, cb);
            body->_spaceWorld = this;
            body->_needsPlacement = true;
        }
        std::vector<RefPtr<PhysicsShape>> shapes(body->_shapes.begin(), body->_shapes.end());
        for (auto& s : shapes) {
            if (s->_body != body || cpShapeGetSpace(s->_shape)) continue;
            cpSpaceAddShape(_space, s->_shape);
            registerShape(s);
        }
        // Done after the shapes are in, so that one call scales them where needed and reindexes
        // them at the final pose.
        if (body->_needsPlacement) placeFromNode(body);
        return;
    }
    if (body->_spaceWorld != this) return;
    // A copy with references, because separate callbacks run by the removals may change the body's
    // shape list.
    std::vector<RefPtr<PhysicsShape>> shapes(body->_shapes.begin(), body->_shapes.end());
    for (auto& s : shapes) {
        if (cpShapeGetSpace(s->_shape) != _space) continue;
        unregisterShape(s);
        cpSpaceRemoveShape(_space, s->_shape); // may run separate callbacks (deferring their changes)
    }
    if (cpBodyGetSpace(cb) == _space) cpSpaceRemoveBody(_space, cb);
    body->_spaceWorld = nullptr;
    body->_needsPlacement = true;
    body->changed(); // what was asked meanwhile, and the hand-over to another world
}

// --- filters -------------------------------------------------------------------------------------

void PhysicsWorld::countTester(std::uint32_t test, std::uint32_t category, int delta, bool& changed) {
    for (int j = 0; j < 32; ++j) {
        if (!(test >> j & 1u)) continue;
        for (int i = 0; i < 32; ++i) {
            if (!(category >> i & 1u)) continue;
            std::uint32_t& n = _testers[j][i];
            if (delta > 0) {
                if (n++ == 0) {
                    _testedBy[j] |= 1u << i;
                    changed = true;
                }
            } else if (n > 0 && --n == 0) {
                _testedBy[j] &= ~(1u << i);
                changed = true;
            }
        }
    }
}

void PhysicsWorld::applyFilter(PhysicsShape* s) const {
    // Let through every pair that collides or reports: the begin handler decides exactly.
    // A tester's category is added to the masks of the shapes it tests, so that Chipmunk's
    // two-sided check cannot drop a one-sided report.
    std::uint32_t mask = s->_collision | s->_contactTest;
    for (int j = 0; j < 32; ++j)
        if (s->_category >> j & 1u) mask |= _testedBy[j];
    cpShapeSetFilter(s->_shape, cpShapeFilterNew(CP_NO_GROUP, filterCategory(*s), mask));
}

void PhysicsWorld::registerShape(PhysicsShape* s) {
    bool changed = false;
    s->_registered = true;
    // The category and test that were counted are stored with the shape, so that the later
    // decrement hits the same counters even if its masks have changed since.
    s->_registeredCategory = filterCategory(*s);
    s->_registeredTest = s->_contactTest;
    if (s->_registeredTest) countTester(s->_registeredTest, s->_registeredCategory, +1, changed);
    // A changed _testedBy entry can widen or narrow the mask of other shapes too, so all are
    // refiltered; otherwise this shape alone is affected.
    if (changed)
        refreshFilters();
    else
        applyFilter(s);
}

void PhysicsWorld::unregisterShape(PhysicsShape* s) {
    if (!s->_registered) return;
    s->_registered = false;
    bool changed = false;
    if (s->_registeredTest) countTester(s->_registeredTest, s->_registeredCategory, -1, changed);
    if (changed) refreshFilters();
}

// The old values must be taken out of the counters before they are overwritten. An unregistered
// shape is skipped, as registerShape reads its masks when it enters the space.
void PhysicsWorld::shapeMasksChanged(PhysicsShape* s) {
    if (!s->_registered) return;
    bool changed = false;
    if (s->_registeredTest) countTester(s->_registeredTest, s->_registeredCategory, -1, changed);
    s->_registeredCategory = filterCategory(*s);
    s->_registeredTest = s->_contactTest;
    if (s->_registeredTest) countTester(s->_registeredTest, s->_registeredCategory, +1, changed);
    if (changed)
        refreshFilters();
    else
        applyFilter(s);
}

void PhysicsWorld::refreshFilters() {
    for (PhysicsBody* b : _bodies)
        for (PhysicsShape* s : b->_shapes)
            if (s->_registered) applyFilter(s);
    // Bodies removed during a sub-step are no longer in _bodies but their shapes remain in the
    // space until the queue is flushed, so they are reached through it.
    for (Pending& p : _pending)
        for (PhysicsShape* s : p.body->_shapes)
            if (s->_registered && s->_body && s->_body->_spaceWorld == this) applyFilter(s);
}

// --- contacts ------------------------------------------------------------------------------------

const std::vector<RefPtr<EventListener>>& PhysicsWorld::contactListeners() {
    // Outside a step (separations when bodies leave) the list is taken afresh every time.
    if (!_listenersFresh || !_stepping) {
        _listeners.clear();
        for (EventListener* l :
             Engine::getInstance()->getEventDispatcher()->sortedListeners(EventListener::Type::PhysicsContact))
            _listeners.emplace_back(l);
        _listenersFresh = true;
    }
    return _listeners;
}

// Returning false makes Chipmunk ignore the pair until it separates. A pair can be reported
// without colliding, for example when both bodies are non-dynamic.
bool PhysicsWorld::onBegin(cpArbiter* arb) {
    CP_ARBITER_GET_SHAPES(arb, a, b);
    auto* sa = static_cast<PhysicsShape*>(cpShapeGetUserData(a));
    auto* sb = static_cast<PhysicsShape*>(cpShapeGetUserData(b));
    CP_ARBITER_GET_BODIES(arb, ba, bb);
    // Two bodies that never move for contacts have nothing to solve.
    const bool respond = PhysicsShape::collides(*sa, *sb) &&
                         (cpBodyGetType(ba) == CP_BODY_TYPE_DYNAMIC || cpBodyGetType(bb) == CP_BODY_TYPE_DYNAMIC);
    if (_destroying || !PhysicsShape::reportsContact(*sa, *sb)) return respond;
    if (contactListeners().empty()) return respond;

    PhysicsContact contact(PhysicsContact::EventCode::Begin, sa, sb, arb);
    cpArbiterSetUserData(arb, this); // begin reported: separate will be too
    bool keep = true;
    // By index: the list stays put during the step (callbacks cannot refresh it), and a
    // listener removed by an earlier one is skipped.
    for (std::size_t i = 0; i < _listeners.size(); ++i) {
        // The reference keeps the listener alive even if its own callback removes it.
        RefPtr<EventListener> held = _listeners[i];
        auto* pl = static_cast<EventListenerPhysicsContact*>(held.get());
        if (!pl->isRegistered() || !pl->isEnabled() || !pl->onContactBegin) continue;
        // One refusal is enough to cancel the collision, yet later listeners are still told of the
        // contact unless it is stopped.
        if (!pl->onContactBegin(contact)) keep = false;
        if (contact.isStopped()) break;
    }
    // A listener can veto a collision but cannot create one between shapes whose masks do not
    // collide.
    return keep && respond;
}

void PhysicsWorld::onSeparate(cpArbiter* arb) {
    // The mark is set by onBegin when it has listeners to notify, so a contact that began
    // unreported ends unreported. It is cleared before any early return so the arbiter does not
    // carry it into a later contact.
    if (cpArbiterGetUserData(arb) != this) return;
    cpArbiterSetUserData(arb, nullptr);
    if (_destroying) return;
    CP_ARBITER_GET_SHAPES(arb, a, b);
    PhysicsContact contact(PhysicsContact::EventCode::Separate, static_cast<PhysicsShape*>(cpShapeGetUserData(a)),
                           static_cast<PhysicsShape*>(cpShapeGetUserData(b)));
    // Called for its effect on _listeners, which the loop below reads directly.
    contactListeners();
    for (std::size_t i = 0; i < _listeners.size(); ++i) {
        RefPtr<EventListener> held = _listeners[i];
        auto* pl = static_cast<EventListenerPhysicsContact*>(held.get());
        if (!pl->isRegistered() || !pl->isEnabled() || !pl->onContactSeparate) continue;
        pl->onContactSeparate(contact);
        if (contact.isStopped()) break;
    }
}

// --- queries -------------------------------------------------------------------------------------

bool PhysicsWorld::rayCastFirst(const Vec2& start, const Vec2& end, PhysicsRayCastInfo* hit, float radius,
                                std::uint32_t categoryMask) const {
    // Own loop rather than a Chipmunk query: its filter would also drop shapes whose masks are 0.
    cpSegmentQueryInfo best{nullptr, cpv(end), cpvzero, 1.0};
    for (PhysicsBody* b : _bodies) {
        for (PhysicsShape* s : b->_shapes) {
            // Uses the shape's own category, not the widened filter category, so a shape in no
            // category is not hit whatever the mask. Shapes not yet in this space are passed over.
            if (!(s->_category & categoryMask) || cpShapeGetSpace(s->_shape) != _space) continue;
            cpSegmentQueryInfo info;
            if (cpShapeSegmentQuery(s->_shape, cpv(start), cpv(end), std::max(radius, 0.f), &info) &&
                (!best.shape || info.alpha < best.alpha))
                best = info;
        }
    }
    if (!best.shape) return false;
    // The result pointer may be null when the caller wants just the yes or no; on a miss it is
    // left untouched.
    if (hit) {
        hit->shape = static_cast<PhysicsShape*>(cpShapeGetUserData(best.shape));
        hit->point = toVec(best.point);
        hit->normal = toVec(best.normal);
        hit->fraction = float(best.alpha);
    }
    return true;
}

} // namespace qx
