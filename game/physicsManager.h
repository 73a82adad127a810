#pragma once
// Configures the main scene's physics world for the game and turns the start of a contact
// between a ball and a block into the block's hit handling.
//
// Bodies of the game (made by their owners with the materials and bits below):
//   walls   category 1, collision and contact-test masks 14, static
//   balls   category 2, masks 15, dynamic; flying jewels category 4, masks 15, dynamic
//   blocks and items category 8, masks 6, not dynamic (they follow their nodes)
// A body whose category is exactly kCategoryBall is a spBall; a body with bit kCategoryBlock
// belongs to a spBlockBase. Main thread only; the singleton lives until the process ends.
#include "_common/Singleton.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsMaterial.h"
#include <cstdint>

namespace qx {
class EventListenerPhysicsContact;
class Layer;
class Node;
class PhysicsContact;
class PhysicsWorld;
class Scene;
} // namespace qx

class physicsManager : public qx::Ref, public Singleton<physicsManager> {
public:
    static constexpr std::uint32_t kCategoryWall = 1;
    static constexpr std::uint32_t kCategoryBall = 2;
    static constexpr std::uint32_t kCategoryJewel = 4;
    static constexpr std::uint32_t kCategoryBlock = 8;
    static constexpr std::uint32_t kMaskWall = 14;
    static constexpr std::uint32_t kMaskMoving = 15; // balls and jewels
    static constexpr std::uint32_t kMaskBlock = 6;
    // Gravity (points/s^2) and the speed factor at play speed 1.
    static constexpr float kGravityY = -300.f;
    static constexpr float kBaseSpeed = 2.f;

    // Keeps the scene's world (null for a scene without one: nothing is set), sets gravity
    // (0, -300) and speed factor 2, and has it pull squeezed balls out of blocks at the end of
    // every step (ballClearance).
    void initScene(qx::Scene* scene);
    // Keeps the layer; with listen, registers a contact listener at the layer's scene-graph
    // priority that calls onContactBegan. A second call replaces the earlier listener.
    void initLayer(qx::Layer* layer, bool listen);
    // The dispatch of one contact begin: a ball and a block call the block's collision(ball)
    // once; every other pair does nothing. Always true (the pair collides as usual).
    bool onContactBegan(qx::PhysicsContact& contact);

    // The kept world, or null. Not owned: the main scene owns it.
    qx::PhysicsWorld* getWorld() const { return _world; }
    // The layer given to initLayer while it lives, else null.
    qx::Layer* getLayer() const;
    // Sets the world's speed factor (simulated seconds per frame second); negative values
    // and a missing world are ignored.
    void setSpeedFactor(float factor);

    static qx::PhysicsMaterial getPhysicsMaterialWithWall() { return {1.0f, 1.0f, 0.5f}; }
    static qx::PhysicsMaterial getPhysicsMaterialWithBall() { return {10.0f, 0.8f, 1.0f}; }
    static qx::PhysicsMaterial getPhysicsMaterialWithBlock() { return {1.0f, 0.8f, 0.0f}; }
    static qx::PhysicsMaterial getPhysicsMaterialWithJewel() { return {1.0f, 0.3f, 1.0f}; }

    // Forgets the world and the layer (a test that drops its scene calls it).
    void resetForTesting();

private:
    friend class Singleton<physicsManager>;
    physicsManager() = default;
    ~physicsManager() override = default;

    friend class physicsSceneGuard;
    // Forgets the world when the scene that owns it dies (called by a guard node in it).
    void sceneDied(qx::PhysicsWorld* world);

    qx::PhysicsWorld* _world = nullptr;                    // not owned; cleared when its scene dies
    qx::Layer* _layer = nullptr;                           // not owned; valid while _listener is registered
    qx::RefPtr<qx::EventListenerPhysicsContact> _listener; // registered on _layer
};
