#include "game/physicsManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/ballClearance.h"
#include "game/spBall.h"
#include "game/spBlockBase.h"

using namespace qx;

// A child of the scene whose world the manager keeps: the scene's death releases it, and it
// tells the manager, so the manager never holds a dangling world (scenes come and go in tests).
class physicsSceneGuard : public Node {
public:
    static physicsSceneGuard* create(PhysicsWorld* world) { return createWith<physicsSceneGuard>(world); }

protected:
    physicsSceneGuard() = default;
    ~physicsSceneGuard() override { physicsManager::getInstance()->sceneDied(_world); }
    using Node::init;
    bool init(PhysicsWorld* world) {
        _world = world;
        setVisible(false);
        return Node::init();
    }

private:
    PhysicsWorld* _world = nullptr;
};

namespace {
constexpr const char* kGuardName = "physicsManagerGuard";
}

void physicsManager::initScene(Scene* scene) {
    _world = scene ? scene->getPhysicsWorld() : nullptr;
    if (!_world) return;
    _world->setGravity(Vec2(0, kGravityY));
    _world->setSpeed(kBaseSpeed);
    PhysicsWorld* world = _world;
    _world->setStepEndHook([world] { return ballClearance::clearSqueezedBalls(*world) > 0; });
    if (!scene->getChildByName(kGuardName)) scene->addChild(physicsSceneGuard::create(_world), 0, kGuardName);
}

void physicsManager::sceneDied(PhysicsWorld* world) {
    if (_world == world) _world = nullptr;
}

void physicsManager::initLayer(Layer* layer, bool listen) {
    EventDispatcher* dispatcher = Engine::getInstance()->getEventDispatcher();
    if (_listener && _listener->isRegistered()) dispatcher->removeEventListener(_listener.get());
    _listener = nullptr;
    _layer = layer;
    if (!layer || !listen) return;
    _listener = EventListenerPhysicsContact::create();
    _listener->onContactBegin = [this](PhysicsContact& contact) { return onContactBegan(contact); };
    dispatcher->addEventListenerWithSceneGraphPriority(_listener.get(), layer);
}

Layer* physicsManager::getLayer() const {
    // The dispatcher drops a node's listeners when the node dies: a registered listener
    // means the layer is alive.
    return _listener && _listener->isRegistered() ? _layer : nullptr;
}

void physicsManager::setSpeedFactor(float factor) {
    if (_world && factor >= 0) _world->setSpeed(factor);
}

void physicsManager::resetForTesting() {
    if (_listener && _listener->isRegistered())
        Engine::getInstance()->getEventDispatcher()->removeEventListener(_listener.get());
    _listener = nullptr;
    _layer = nullptr;
    _world = nullptr;
}

bool physicsManager::onContactBegan(PhysicsContact& contact) {
    PhysicsBody* first = contact.getBodyA();
    PhysicsBody* second = contact.getBodyB();
    if (!first || !second) return true;
    // A ball is a body of category exactly 2; a bit test would also take other bodies.
    Node* ballNode = nullptr;
    if (first->getCategoryBitmask() == kCategoryBall) {
        if (second->getCategoryBitmask() == kCategoryBall) return true; // two balls
        ballNode = first->getNode();
    } else if (second->getCategoryBitmask() == kCategoryBall) {
        ballNode = second->getNode();
    }
    if (!ballNode) return true;
    PhysicsBody* other = nullptr;
    if (first->getCategoryBitmask() & kCategoryBlock)
        other = first;
    else if (second->getCategoryBitmask() & kCategoryBlock)
        other = second;
    if (!other || !other->getNode()) return true;
    auto* block = dynamic_cast<spBlockBase*>(other->getNode());
    auto* ball = dynamic_cast<spBall*>(ballNode);
    if (block && ball) block->collision(ball);
    return true;
}
