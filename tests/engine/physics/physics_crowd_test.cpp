// 500 balls shot into the game's field of 45 blocks: however hard they crowd, none may squeeze
// out through the walls (left, right, top; the bottom is open).
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"
#include <algorithm>
#include <cmath>
#include <ostream>
#include <tuple>
#include <vector>

using namespace qx;

namespace {

constexpr float kWidth = 640, kHeight = 1136, kRadius = 23;
constexpr std::uint32_t kBall = 1, kBlock = 2, kWall = 4;

enum class Walls { Thin, Thick };
std::ostream& operator<<(std::ostream& os, Walls w) { return os << (w == Walls::Thin ? "Thin" : "Thick"); }
// Balls of 1500 limit at speed 2, or the game's (limit 600) at its play speed 2 (speed 4).
struct Pace {
    float limit, launch, speed;
    int nearWalls, atTop; // ball-frames the crowd reaches at least
};
constexpr Pace kFast{1500, 1400, 2, 250, 800}, kGame{600, 600, 4, 150, 400};

class Crowd : public test::EngineTest, public ::testing::WithParamInterface<std::tuple<Walls, Pace>> {
protected:
    Node* addKinematic(PhysicsBody* body, Vec2 at, std::uint32_t category) {
        body->setDynamic(false);
        body->setCategoryBitmask(category);
        body->setCollisionBitmask(kBall);
        Node* n = Node::create();
        n->setPosition(at);
        n->setPhysicsBody(body);
        scene->addChild(n);
        return n;
    }
    RefPtr<Scene> scene;
};

TEST_P(Crowd, NoBallSqueezesOutThroughAWall) {
    scene = Scene::createWithPhysics();
    PhysicsWorld* world = scene->getPhysicsWorld();
    const auto [walls, pace] = GetParam();
    world->setGravity({0, -300});
    world->setSpeed(pace.speed);
    Engine::getInstance()->runWithScene(scene);

    const PhysicsMaterial wall(1, 1, 0);
    if (walls == Walls::Thin) {
        // Lines on the field's edges, 2 points thick.
        addKinematic(PhysicsBody::createEdgeSegment({0, -200}, {0, kHeight}, wall, 2), {0, 0}, kWall);
        addKinematic(PhysicsBody::createEdgeSegment({kWidth, -200}, {kWidth, kHeight}, wall, 2), {0, 0}, kWall);
        addKinematic(PhysicsBody::createEdgeSegment({0, kHeight}, {kWidth, kHeight}, wall, 2), {0, 0}, kWall);
    } else {
        // Boxes 100 thick just outside the field.
        addKinematic(PhysicsBody::createBox(Size(100, kHeight + 400), wall), {-50, kHeight / 2}, kWall);
        addKinematic(PhysicsBody::createBox(Size(100, kHeight + 400), wall), {kWidth + 50, kHeight / 2}, kWall);
        addKinematic(PhysicsBody::createBox(Size(kWidth + 200, 100), wall), {kWidth / 2, kHeight + 50}, kWall);
    }
    // 45 blocks of 100 x 100 in nine rows of the game's kind, a corridor up column 2 leading
    // into a chamber under the top wall.
    int blocks = 0;
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 6; ++col) {
            if (col == 2) continue;
            addKinematic(PhysicsBody::createBox(Size(100, 100), PhysicsMaterial(1, 1, 0)),
                         {kWidth / 6 * (col + 0.5f), 186 + 100.f * row}, kBlock);
            ++blocks;
        }
    }
    ASSERT_EQ(blocks, 45);

    std::vector<PhysicsBody*> balls;
    int escaped = 0, nearWalls = 0, atTop = 0; // ball-frames
    std::size_t mostInField = 0;
    for (int frame = 0; frame < 240; ++frame) {
        if (balls.size() < 500) {
            // Ten balls a frame from the bottom, fanned upwards like the game's volleys.
            for (int k = 0; k < 10; ++k) {
                const int n = int(balls.size());
                const float angle = degreesToRadians(90 + 30 * std::sin(n * 0.7f));
                PhysicsBody* b = PhysicsBody::createCircle(kRadius, PhysicsMaterial(1, 1, 0));
                b->setCategoryBitmask(kBall);
                b->setCollisionBitmask(kBall | kBlock | kWall);
                b->setVelocityLimit(pace.limit);
                b->setVelocity({pace.launch * std::cos(angle), pace.launch * std::sin(angle)});
                Node* node = Node::create();
                node->setPosition(60 + k * 58.f, 40);
                node->setPhysicsBody(b);
                scene->addChild(node);
                balls.push_back(b);
            }
        }
        step();
        int near = 0;
        for (PhysicsBody* b : balls) {
            const Vec2 p = b->getNode()->getPosition();
            if (p.y > 0 && (p.x < 0 || p.x > kWidth || p.y > kHeight)) ++escaped;
            if (p.y > 0 && (p.x < kRadius + 5 || p.x > kWidth - kRadius - 5 || p.y > kHeight - kRadius - 5)) ++near;
            if (p.y > kHeight - 100) ++atTop;
        }
        nearWalls += near;
        mostInField = std::max(mostInField, std::size_t(std::count_if(balls.begin(), balls.end(), [](PhysicsBody* b) {
                                   return b->getNode()->getPositionY() > 0;
                               })));
    }
    EXPECT_EQ(escaped, 0);
    // The crowd did fill the field, press against the walls and reach the top.
    // (A single 1/30 s step per frame lets thousands of ball-frames out here.)
    EXPECT_GT(mostInField, 70u);
    EXPECT_GT(nearWalls, pace.nearWalls);
    EXPECT_GT(atTop, pace.atTop);
}

INSTANTIATE_TEST_SUITE_P(Walls, Crowd,
                         ::testing::Combine(::testing::Values(Walls::Thin, Walls::Thick),
                                            ::testing::Values(kFast, kGame)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Walls::Thin ? "Thin" : "Thick") +
                                    (std::get<1>(info.param).limit == kFast.limit ? "" : "AtTheGamesPace");
                         });

} // namespace
