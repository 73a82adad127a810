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
// No shape of a block reaches farther than this from its body's position, squeeze depth
// included: a box's corner lies 64 away and a triangle's tip 65, and a hit swells a block to
// 1.2 times (77 and 78).
constexpr float kBlockReach = 90.f;
// Rings of spots a quarter radius apart, their spots at most half a radius apart on the ring.
constexpr float kRingStep = 0.25f;
constexpr float kSpotStep = 0.5f;
// A spot counts as clear this much beyond touching, so that the solver does not pull it back.
constexpr float kClearMargin = 0.5f;
constexpr float kTwoPi = 6.2831853f;

struct Obstacle {
    Vec2 at;
    const PhysicsShape* shape;
    Rect box;
    float away = 0; // from the spot searched around, to the box (0 inside it)
};

// The square of the distance from point to box (0 inside it). A shape is at least as far away
// as its box, when outside it.
float boxDistanceSquared(const Rect& box, const Vec2& point) {
    const float dx = std::max(std::max(box.getMinX() - point.x, point.x - box.getMaxX()), 0.f);
    const float dy = std::max(std::max(box.getMinY() - point.y, point.y - box.getMaxY()), 0.f);
    return dx * dx + dy * dy;
}

// Whether a shape in box can lie nearer to point than d (inside the box it can be anything).
bool mayBeNearer(const Rect& box, const Vec2& point, float d) {
    const float q = boxDistanceSquared(box, point);
    return q == 0 || (d > 0 && q < d * d);
}

// The smallest signed distance from point to the shapes of [first, last), or infinity without
// any; or, once one is found at most enough away, that one's.
float nearest(const Obstacle* first, const Obstacle* last, const Vec2& point, float enough = -INFINITY) {
    float d = INFINITY;
    for (const Obstacle* o = first; o != last; ++o) {
        if (!mayBeNearer(o->box, point, d)) continue;
        d = std::min(d, o->shape->distanceTo(point));
        if (d <= enough) break;
    }
    return d;
}

float nearest(const std::vector<Obstacle>& obstacles, const Vec2& point) {
    return nearest(obstacles.data(), obstacles.data() + obstacles.size(), point);
}

// The best spot for the ball at from (radius r), or from when none beats staying.
Vec2 bestSpot(const PhysicsWorld& world, const Vec2& from, float r, const std::vector<Obstacle>& blocks,
              const std::vector<Obstacle>& walls) {
    // Only the blocks that a spot of the search may come near, nearest box first.
    const float search = kSearchRadii * r;
    std::vector<Obstacle> near;
    for (const Obstacle& o : blocks) {
        if (o.at.distance(from) > kBlockReach + search + r) continue;
        near.push_back(o);
        near.back().away = std::sqrt(boxDistanceSquared(o.box, from));
    }
    std::sort(near.begin(), near.end(), [](const Obstacle& a, const Obstacle& b) { return a.away < b.away; });
    const float wanted = r + kClearMargin;
    // A spot must lie clear of the walls and on this side of them (below the field there is
    // no wall to be clear of).
    auto reachable = [&](const Vec2& spot) {
        PhysicsRayCastInfo hit;
        return !world.rayCastFirst(from, spot, &hit, 0, physicsManager::kCategoryWall);
    };
    Vec2 fallback = from;
    float fallbackClearance = nearest(near, from);
    // Distances change no faster than the spot moves, so on a ring the nearest shape is at
    // most the clearance here plus the ring away; a block whose box lies farther from here
    // than that plus the ring again (and than the ring: the spot is outside the box) cannot
    // be it. A point of margin for rounding.
    const float here = fallbackClearance;
    std::size_t relevant = 0;
    const float step = kRingStep * r;
    for (float ring = step; ring <= search + 1e-3f; ring += step) {
        while (relevant < near.size() && near[relevant].away < std::max(here + 2 * ring, ring) + 1)
            ++relevant;
        const Obstacle* first = near.data();
        const Obstacle* last = first + relevant;
        const int spots = std::max(8, int(std::ceil(kTwoPi * ring / (kSpotStep * r))));
        Vec2 clearest;
        float clearestClearance = -INFINITY;
        for (int i = 0; i < spots; ++i) {
            const float a = kTwoPi * float(i) / float(spots);
            const Vec2 spot = from + Vec2(std::cos(a), std::sin(a)) * ring;
            // A spot no clearer than the fallback and not clear, or no clearer than both, loses.
            const float clearance =
                nearest(first, last, spot, std::min(fallbackClearance, std::max(clearestClearance, wanted - 1e-3f)));
            float& best = clearance >= wanted ? clearestClearance : fallbackClearance;
            if (clearance <= best || nearest(walls, spot) < wanted) continue;
            best = clearance;
            (clearance >= wanted ? clearest : fallback) = spot;
        }
        // A wall in between (only where the field is open below) rules the ring out.
        if (clearestClearance >= wanted && reachable(clearest)) return clearest;
    }
    return fallback != from && reachable(fallback) ? fallback : from;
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

namespace {
// A ball of world that can be squeezed: it flies, meets blocks and is one circle.
bool flies(const spBall* ball, const PhysicsWorld& world) {
    const PhysicsBody* body = ball->getPhysicsBody();
    if (ball->isRemoved() || ball->isDropped() || !body || body->getWorld() != &world) return false;
    // A ball that passes through blocks is never squeezed by one.
    if (!(body->getCollisionBitmask() & physicsManager::kCategoryBlock)) return false;
    const std::vector<PhysicsShape*>& shapes = body->getShapes();
    return !shapes.empty() && shapes.front()->getKind() == PhysicsShape::Kind::Circle;
}
} // namespace

int clearSqueezedBalls(const PhysicsWorld& world) {
    // Most frames of a game have no ball in flight: they cost one look at the list.
    if (std::none_of(spBall::_ballList.begin(), spBall::_ballList.end(),
                     [&](const spBall* b) { return flies(b, world); }))
        return 0;
    std::vector<Obstacle> blocks, walls;
    for (const spBlockBase* block : spBlockBase::_blockList) {
        const PhysicsBody* body = block->getPhysicsBody();
        if (!body || body->getWorld() != &world) continue;
        for (const PhysicsShape* shape : body->getShapes())
            blocks.push_back({body->getPosition(), shape, shape->getBoundingBox()});
    }
    if (blocks.empty()) return 0;
    // By height: a ball looks only at the blocks within kBlockReach above and below it.
    std::sort(blocks.begin(), blocks.end(), [](const Obstacle& a, const Obstacle& b) { return a.at.y < b.at.y; });
    int moved = 0;
    for (spBall* ball : spBall::_ballList) {
        if (!flies(ball, world)) continue;
        PhysicsBody* body = ball->getPhysicsBody();
        const float r = body->getShapes().front()->getRadius();
        const Vec2 at = body->getPosition();
        bool squeezed = false;
        auto o = std::lower_bound(blocks.begin(), blocks.end(), at.y - kBlockReach,
                                  [](const Obstacle& b, float y) { return b.at.y < y; });
        const float depth = kSqueezeDepth * r;
        for (; o != blocks.end() && o->at.y <= at.y + kBlockReach; ++o) {
            if (!mayBeNearer(o->box, at, depth)) continue;
            if (o->shape->distanceTo(at) < depth) {
                squeezed = true;
                break;
            }
        }
        if (!squeezed) continue;
        if (walls.empty()) {
            for (const PhysicsBody* wall : world.getAllBodies()) {
                if (wall->isDynamic() || wall->getCategoryBitmask() != physicsManager::kCategoryWall) continue;
                for (const PhysicsShape* shape : wall->getShapes())
                    walls.push_back({wall->getPosition(), shape, shape->getBoundingBox()});
            }
        }
        if (moveOut(world, ball, body, at, r, blocks, walls)) ++moved;
    }
    return moved;
}

} // namespace ballClearance
