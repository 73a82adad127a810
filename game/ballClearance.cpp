#include "game/ballClearance.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsRayCastInfo.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/fieldEvents.h"
#include "game/physicsManager.h"
#include "game/spBall.h"
#include "game/spBlockBase.h"
#include <algorithm>
#include <cmath>
#include <vector>

using namespace qx;

namespace ballClearance {

namespace {
// No shape of a block reaches farther than this from its body's position (a turned box's
// corner lies 64 away, a triangle's tip 65).
constexpr float kBlockReach = 80.f;
// Rings of spots a quarter radius apart, their spots at most that far apart on the ring.
constexpr float kRingStep = 0.25f;
// A spot counts as clear this much beyond touching, so that the solver does not pull it back.
constexpr float kClearMargin = 0.5f;
constexpr float kTwoPi = 6.2831853f;

struct Obstacle {
    Vec2 at;
    const PhysicsShape* shape;
};

// The smallest signed distance from point to the shapes, or infinity without any.
float nearest(const std::vector<Obstacle>& obstacles, const Vec2& point) {
    float d = INFINITY;
    for (const Obstacle& o : obstacles)
        d = std::min(d, o.shape->distanceTo(point));
    return d;
}

// The best spot for the ball at from (radius r), or from when none beats staying.
Vec2 bestSpot(const PhysicsWorld& world, const Vec2& from, float r, const std::vector<Obstacle>& blocks,
              const std::vector<Obstacle>& walls) {
    // Only the blocks that a spot of the search may come near.
    const float search = kSearchRadii * r;
    std::vector<Obstacle> near;
    for (const Obstacle& o : blocks)
        if (o.at.distance(from) <= kBlockReach + search + r) near.push_back(o);
    const float wanted = r + kClearMargin;
    // A spot must lie clear of the walls and on this side of them (below the field there is
    // no wall to be clear of).
    auto reachable = [&](const Vec2& spot) {
        PhysicsRayCastInfo hit;
        return nearest(walls, spot) >= wanted &&
               !world.rayCastFirst(from, spot, &hit, 0, physicsManager::kCategoryWall);
    };
    Vec2 fallback = from;
    float fallbackClearance = nearest(near, from);
    const float step = kRingStep * r;
    for (float ring = step; ring <= search + 1e-3f; ring += step) {
        const int spots = std::max(8, int(std::ceil(kTwoPi * ring / step)));
        Vec2 clearest;
        float clearestClearance = -INFINITY;
        for (int i = 0; i < spots; ++i) {
            const float a = kTwoPi * float(i) / float(spots);
            const Vec2 spot = from + Vec2(std::cos(a), std::sin(a)) * ring;
            const float clearance = nearest(near, spot);
            if (clearance >= wanted) {
                if (clearance > clearestClearance && reachable(spot)) {
                    clearest = spot;
                    clearestClearance = clearance;
                }
            } else if (clearance > fallbackClearance && reachable(spot)) {
                fallback = spot;
                fallbackClearance = clearance;
            }
        }
        if (clearestClearance >= wanted) return clearest;
    }
    return fallback;
}

// Moves the ball at from to its best spot; false when it stays.
bool moveOut(const PhysicsWorld& world, spBall* ball, PhysicsBody* body, const Vec2& from, float r,
             const std::vector<Obstacle>& blocks, const std::vector<Obstacle>& walls) {
    const Vec2 best = bestSpot(world, from, r, blocks, walls);
    if (best == from) return false;
    // The node moves; the world takes the body along when it writes the nodes.
    Node* parent = ball->getParent();
    ball->setPosition(parent ? parent->convertToNodeSpace(best) : best);
    const Vec2 out = (best - from).normalized();
    const Vec2 v = body->getVelocity();
    const float back = v.dot(out);
    if (back < 0) body->setVelocity(v - out * back);
    return true;
}
} // namespace

int clearSqueezedBalls(const PhysicsWorld& world) {
    if (spBall::_ballList.empty()) return 0;
    std::vector<Obstacle> blocks, walls;
    for (const spBlockBase* block : spBlockBase::_blockList) {
        const PhysicsBody* body = block->getPhysicsBody();
        if (!body || body->getWorld() != &world) continue;
        for (const PhysicsShape* shape : body->getShapes())
            blocks.push_back({body->getPosition(), shape});
    }
    if (blocks.empty()) return 0;
    for (const PhysicsBody* body : world.getAllBodies()) {
        if (body->isDynamic() || body->getCategoryBitmask() != physicsManager::kCategoryWall) continue;
        for (const PhysicsShape* shape : body->getShapes())
            walls.push_back({body->getPosition(), shape});
    }
    int moved = 0;
    for (spBall* ball : spBall::_ballList) {
        PhysicsBody* body = ball->getPhysicsBody();
        if (ball->isRemoved() || ball->isDropped() || !body || body->getWorld() != &world) continue;
        // A ball that passes through blocks is never squeezed by one.
        if (!(body->getCollisionBitmask() & physicsManager::kCategoryBlock)) continue;
        const std::vector<PhysicsShape*>& shapes = body->getShapes();
        if (shapes.empty() || shapes.front()->getKind() != PhysicsShape::Kind::Circle) continue;
        const float r = shapes.front()->getRadius();
        const Vec2 at = body->getPosition();
        bool squeezed = false;
        for (const Obstacle& o : blocks) {
            if (o.at.distance(at) > kBlockReach) continue;
            if (o.shape->distanceTo(at) < kSqueezeDepth * r) {
                squeezed = true;
                break;
            }
        }
        if (squeezed && moveOut(world, ball, body, at, r, blocks, walls)) ++moved;
    }
    return moved;
}

} // namespace ballClearance
