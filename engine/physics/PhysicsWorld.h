#pragma once
// The physics simulation of a scene created with Scene::createWithPhysics (owned by it).
//
// Each frame the engine calls update(dt) after the actions: the world runs dt * speed seconds
// of simulated time, split into equal sub-steps, as few as keep every dynamic body from moving
// more than getMaxTravel() times its radius (0.5 by default) in one sub-step, and every
// non-dynamic body (following its node) from moving more than that share of the smallest
// such radius. Two that meet head-on then close in by at most twice the share: with 0.5 no
// centre passes a surface, so nothing goes through a shape or is pushed out of it on the
// wrong side. A dynamic body's speed is bounded by its velocity limit (held at the end of
// every sub-step; Chipmunk moves bodies with the velocity of the end of the sub-step before)
// and, unless it is one circle about its centre of gravity, its angular limit; its radius is
// that of the largest circle about the centroid of its smallest shape. While some dynamic
// body has no such bound (no limit, or no radius: a thin segment) sub-steps are also at most
// getMaxSubStep() seconds (1/120 by default); a world without dynamic bodies takes one
// sub-step a frame. A frame never runs more than getMaxSubSteps() sub-steps (32 by default):
// a longer frame (a stall) loses the rest of its time rather than taking longer and longer.
// The count depends on the world's state only, so runs stay repeatable.
//
// One step: non-dynamic bodies follow their nodes, dynamic bodies whose node was moved jump
// there; then for every sub-step: Chipmunk's step (contact-begin listeners run inside it) ->
// changes asked for inside the callbacks (removals, additions, shapes, types) -> velocity
// limits -> dynamic bodies write their position and rotation into their nodes; after the last
// sub-step, the step-end hook.
//
// Broad phase: Chipmunk's bounding-box tree. Units: points, seconds, points per second squared.
// Main thread only.
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/physics/PhysicsRayCastInfo.h"
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct cpArbiter;
struct cpSpace;

namespace qx {

class EventListener;
class Node;
class PhysicsBody;
class PhysicsShape;
class Scene;

class PhysicsWorld {
public:
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene* getScene() const { return _scene; }

    // Default (0, -98).
    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const { return _gravity; }
    // Simulated seconds per frame second, >= 0 (0 pauses the simulation). Default 1.
    void setSpeed(float speed);
    float getSpeed() const { return _speed; }
    // Longest sub-step in simulated seconds while some dynamic body's speed is unbounded, > 0.
    // Default 1/120.
    void setMaxSubStep(float seconds);
    float getMaxSubStep() const { return _maxSubStep; }
    // Longest way a dynamic body may move in one sub-step, in its radius, >= 0 (0: only the
    // time limit of setMaxSubStep counts, for every body). Default 0.5.
    void setMaxTravel(float radii);
    float getMaxTravel() const { return _maxTravel; }
    // Most sub-steps in one step, >= 1. Default 32.
    void setMaxSubSteps(int count);
    int getMaxSubSteps() const { return _maxSubSteps; }
    // Solver iterations per sub-step, >= 1. Default 10.
    void setIterations(int iterations);
    // Sub-steps the last step ran.
    int getLastSubStepCount() const { return _lastSubSteps; }
    // Called once at the end of every step that simulated time, after the last sub-step wrote
    // the nodes: a dynamic body whose node it moves jumps there at once (keeping its velocity),
    // so what it corrects is what the frame shows; it returns whether it moved any. It may read
    // and move bodies and nodes, not add or remove them. Empty: none.
    void setStepEndHook(std::function<bool()> hook) { _stepEndHook = std::move(hook); }

    // Off: the engine's frames leave the world alone and the game calls step itself.
    void setAutoStep(bool autoStep) { _autoStep = autoStep; }
    bool isAutoStep() const { return _autoStep; }
    // Advances the world by dtSeconds * speed (see the header comment). Not from a callback.
    void step(float dtSeconds);
    // The engine's per-frame call: step(dt) when auto-stepping.
    void update(float dtSeconds);

    // Bodies in the world (their order is stable between changes).
    const std::vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
    // The first body with this tag, or null.
    PhysicsBody* getBody(int tag) const;
    void removeBody(PhysicsBody* body);
    void removeAllBodies();
    // True inside the simulation step (contact callbacks).
    bool isLocked() const;

    // The nearest shape that a ray (radius 0) or a circle of radius swept from start to end
    // touches, among shapes whose category has a bit of categoryMask. False when none.
    bool rayCastFirst(const Vec2& start, const Vec2& end, PhysicsRayCastInfo* hit, float radius = 0.f,
                      std::uint32_t categoryMask = 0xFFFFFFFFu) const;

private:
    friend class PhysicsBody;
    friend class PhysicsShape;
    friend class Scene;
    explicit PhysicsWorld(Scene* scene);

    void addBody(PhysicsBody* body);
    // Brings the space in line with the body now, or after the sub-step when locked.
    void requestSync(PhysicsBody* body);
    void syncBody(PhysicsBody* body);
    void flushPending();
    void placeFromNode(PhysicsBody* body);
    // The pose each non-dynamic body follows to in this step (into _follow); returns how far
    // the fastest of them moves, in points, a point of its shapes included.
    double measureFollowers();
    // Sub-steps for total simulated seconds, and the longest a sub-step may be.
    int subStepsFor(double total, double kinematicTravel, double& longest) const;
    void followNodes(double stepSeconds);
    void writeBackToNodes();
    void clampVelocities();

    // Shape filters. Chipmunk can only reject a pair when (catA & maskB) == 0 or (catB &
    // maskA) == 0, an AND, while contact tests are an OR; so each shape's Chipmunk mask is
    // widened just enough to let through every pair that collides or reports, and the begin
    // handler applies the exact rules.
    void registerShape(PhysicsShape* shape);
    void unregisterShape(PhysicsShape* shape);
    void shapeMasksChanged(PhysicsShape* shape);
    void applyFilter(PhysicsShape* shape) const;
    void refreshFilters();
    void countTester(std::uint32_t test, std::uint32_t category, int delta, bool& changed);

    bool onBegin(cpArbiter* arbiter);
    void onSeparate(cpArbiter* arbiter);
    const std::vector<RefPtr<EventListener>>& contactListeners();

    Scene* _scene;
    cpSpace* _space;
    Vec2 _gravity{0, -98};
    float _speed = 1;
    float _maxSubStep = 1.f / 120.f;
    float _maxTravel = 0.5f;
    int _maxSubSteps = 32;
    int _lastSubSteps = 0;
    bool _autoStep = true;
    bool _destroying = false;
    bool _listenersFresh = false;
    bool _stepping = false;
    std::vector<PhysicsBody*> _bodies; // retained
    struct Follow {
        bool valid = false;
        Vec2 position;
        double angle = 0; // radians counter-clockwise
        Vec2 scale;
    };
    std::vector<Follow> _follow; // by index of _bodies, for this step
    struct Pending {
        RefPtr<PhysicsBody> body;
        RefPtr<Node> node;
    };
    std::vector<Pending> _pending;
    std::vector<RefPtr<EventListener>> _listeners;
    std::function<bool()> _stepEndHook;
    // _testers[j][i]: shapes in the space that test category bit j and belong to bit i;
    // _testedBy[j]: categories of the shapes testing bit j.
    std::array<std::array<std::uint32_t, 32>, 32> _testers{};
    std::array<std::uint32_t, 32> _testedBy{};
};

} // namespace qx
