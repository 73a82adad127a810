#include "engine/scene/Scene.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/physics/PhysicsWorld.h"

namespace qx {

Scene::Scene() = default;
// The world goes first (before Node's destructor releases the children and their bodies).
Scene::~Scene() = default;

Scene* Scene::create() { return createWith<Scene>(); }

Scene* Scene::createWithPhysics() {
    Scene* scene = create();
    if (scene) scene->initPhysicsWorld();
    return scene;
}

void Scene::initPhysicsWorld() {
    if (!_physicsWorld) _physicsWorld.reset(new PhysicsWorld(this));
}

bool Scene::init() {
    setContentSize(Engine::getInstance()->getView()->getDesignResolution());
    return true;
}

} // namespace qx
