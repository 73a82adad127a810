#pragma once
// The root of a displayed tree. Its content size is the design area; anchor and position 0.
#include "engine/scene/Node.h"
#include <memory>

namespace qx {

class PhysicsWorld;

class Scene : public Node {
public:
    static Scene* create();
    // A scene that owns a PhysicsWorld: bodies of its nodes simulate while it runs.
    static Scene* createWithPhysics();
    // The scene's world, or null for a scene created without physics. Lives as long as the scene.
    PhysicsWorld* getPhysicsWorld() const { return _physicsWorld.get(); }

protected:
    Scene();
    ~Scene() override;
    bool init() override;
    // For scenes of the game that derive from Scene: call from init() to own a world.
    void initPhysicsWorld();

private:
    std::unique_ptr<PhysicsWorld> _physicsWorld;
};

} // namespace qx
