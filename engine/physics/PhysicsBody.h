#pragma once
// A rigid body attached to a node (Node::setPhysicsBody), made of PhysicsShapes.
//
// Space: positions are in the scene's space (points, y up), the body's origin is its node's
// position; angles of the API are degrees clockwise like Node's; velocities are points per
// second of simulated time, angular velocities radians per second counter-clockwise.
//
// Membership: the body is in its scene's PhysicsWorld while its node is in a running scene
// created with physics (Scene::createWithPhysics); removeFromWorld takes it out until the node
// enters a scene again. Changes asked for inside a contact callback (removal, shapes, type)
// are carried out right after the current sub-step; the body and its node are kept alive
// until then.
//
// Dynamic bodies (the default) are moved by the simulation and write their position and
// rotation into their node (converted to the parent's space) after every sub-step. A node
// moved by hand (or by an action) takes its dynamic body along: the body jumps there and
// keeps its velocity. Non-dynamic bodies are kinematic: before every step they follow their
// node's world position, rotation and scale, moving with the velocity that gets them there
// over the step so that contacts feel the motion (the first placement jumps).
//
// Mass: dynamic bodies weigh the sum of density * area of their shapes, with the moment of
// inertia and centre of gravity of that distribution. A body that adds up to no mass (no
// shapes, density 0, thin segments) gets mass 1 with the moment of its shapes' area. setMass
// and setMoment override the computed values.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/physics/PhysicsMaterial.h"
#include <cstdint>
#include <limits>
#include <vector>

struct cpBody;
struct cpVect;

namespace qx {

class Node;
class PhysicsShape;
class PhysicsWorld;

class PhysicsBody : public Ref {
public:
    // A dynamic body without shapes.
    static PhysicsBody* create();
    // A dynamic body with one shape; null (error logged) when the shape is invalid, see PhysicsShape.
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = kPhysicsMaterialDefault,
                                     const Vec2& offset = Vec2::zero());
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = kPhysicsMaterialDefault,
                                  const Vec2& offset = Vec2::zero());
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = kPhysicsMaterialDefault,
                                      const Vec2& offset = Vec2::zero());
    // Non-dynamic bodies for walls: one segment, or the four sides of a box centred on offset.
    static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                          const PhysicsMaterial& material = kPhysicsMaterialDefault,
                                          float thickness = 1.f);
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = kPhysicsMaterialDefault,
                                      float thickness = 1.f, const Vec2& offset = Vec2::zero());

    // --- shapes ----------------------------------------------------------------------
    // Adds and retains shape; returns it, or null when it is null or on another body.
    PhysicsShape* addShape(PhysicsShape* shape);
    void removeShape(PhysicsShape* shape);
    void removeAllShapes();
    const std::vector<PhysicsShape*>& getShapes() const { return _shapes; }
    PhysicsShape* getFirstShape() const { return _shapes.empty() ? nullptr : _shapes.front(); }
    PhysicsShape* getShape(int tag) const;

    // --- attachment ------------------------------------------------------------------
    Node* getNode() const { return _node; }
    // The world the body is in (or will be in after the current sub-step), or null.
    PhysicsWorld* getWorld() const { return _world; }
    void removeFromWorld();

    // --- behaviour -------------------------------------------------------------------
    void setDynamic(bool dynamic);
    bool isDynamic() const { return _dynamic; }
    // Default on.
    void setGravityEnable(bool enable);
    bool isGravityEnabled() const { return _gravityEnabled; }
    // Off: the body never turns (infinite moment). Default on.
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return _rotationEnabled; }

    // --- motion ----------------------------------------------------------------------
    Vec2 getPosition() const;
    // Degrees clockwise in the scene's space.
    float getRotation() const;
    // Dynamic bodies; clamped to the velocity limit. Kinematic bodies get theirs from the node.
    void setVelocity(const Vec2& velocity);
    Vec2 getVelocity() const;
    void setAngularVelocity(float radiansPerSecond);
    float getAngularVelocity() const;
    // Largest speed (points/s) and angular speed (radians/s); held at the end of every
    // sub-step, contacts included. Default: no limit (infinity). Negative values mean 0.
    void setVelocityLimit(float pointsPerSecond);
    float getVelocityLimit() const { return _velocityLimit; }
    void setAngularVelocityLimit(float radiansPerSecond);
    float getAngularVelocityLimit() const { return _angularVelocityLimit; }
    // Impulse in mass * points/s, applied at offset from the body's origin (scene axes).
    void applyImpulse(const Vec2& impulse, const Vec2& offset = Vec2::zero());

    // --- mass --------------------------------------------------------------------------
    float getMass() const;
    float getMoment() const;
    // Values <= 0 or not finite are ignored (assert). setMass keeps the shapes' moment
    // distribution (the moment scales with the mass) unless setMoment was called.
    void setMass(float mass);
    void setMoment(float moment);

    // --- filtering (every shape; getters read the first shape, defaults without shapes) ---
    void setCategoryBitmask(std::uint32_t mask);
    std::uint32_t getCategoryBitmask() const;
    void setCollisionBitmask(std::uint32_t mask);
    std::uint32_t getCollisionBitmask() const;
    void setContactTestBitmask(std::uint32_t mask);
    std::uint32_t getContactTestBitmask() const;

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

private:
    friend class Node;
    friend class PhysicsShape;
    friend class PhysicsWorld;
    PhysicsBody();
    ~PhysicsBody() override;
    static PhysicsBody* withShape(PhysicsShape* shape);

    // Node side (Node::setPhysicsBody, onEnter, onExit, ~Node).
    void attachToNode(Node* node);
    void detachFromNode();
    void nodeEntered();
    void nodeExited();

    struct MassData {
        float mass, moment;
        Vec2 cog;
    };
    MassData computeMass() const;
    // Brings the Chipmunk body (type, mass, update function) in line with the settings,
    // through the world when the body is in a space (deferred while the space is locked).
    void changed();
    void applyBodySettings();
    // Safe at any time, also inside the step.
    void updateVelocityFunc();
    void clampVelocity();
    static void velocityFunc(cpBody* body, cpVect gravity, double damping, double dt);

    cpBody* _body;
    std::vector<PhysicsShape*> _shapes;   // retained
    std::vector<PhysicsShape*> _detached; // retained until they have left the space
    Node* _node = nullptr;                // not retained: the node retains its body
    PhysicsWorld* _world = nullptr;       // the world it belongs to
    PhysicsWorld* _spaceWorld = nullptr;  // the world whose space holds the Chipmunk body
    PhysicsWorld* _pendingIn = nullptr;   // the world that will sync it after its sub-step
    std::size_t _worldIndex = 0;
    float _velocityLimit = std::numeric_limits<float>::infinity();
    float _angularVelocityLimit = std::numeric_limits<float>::infinity();
    float _massOverride = 0, _momentOverride = 0;
    // What the body last wrote into (or read from) its node; a difference means the node was moved.
    Vec2 _nodePosition;
    float _nodeRotation = 0;
    int _tag = 0;
    bool _dynamic = true;
    bool _gravityEnabled = true;
    bool _rotationEnabled = true;
    bool _needsPlacement = true;
};

} // namespace qx
