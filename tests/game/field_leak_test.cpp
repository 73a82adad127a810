// Long play without leaks: over 200 turns (new games after each game over) every live node
// belongs to the running scene at the start of each turn, every body of the world to one of
// those nodes, and when the field is gone the node count is back where the menu had it.
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/RadialProgress.h"
#include "game/ui/baseOverlay.h"
#include "tests/game/GameFieldFixture.h"
#include <cmath>

using namespace qx;

namespace {

struct TreeCount {
    std::size_t nodes = 0;
    std::size_t bodies = 0;
};

// Nodes reachable from node (a radial progress owns its sprite, a clipping node its stencil,
// outside the tree), and the bodies of those nodes that are in world.
void countTree(Node* node, PhysicsWorld* world, TreeCount& out) {
    ++out.nodes;
    if (auto* progress = dynamic_cast<RadialProgress*>(node); progress && progress->getSprite()) ++out.nodes;
    if (auto* clip = dynamic_cast<ClippingNode*>(node); clip && clip->getStencil())
        countTree(clip->getStencil(), world, out);
    if (PhysicsBody* body = node->getPhysicsBody(); body && body->getWorld() == world) ++out.bodies;
    for (Node* child : node->getChildren())
        countTree(child, world, out);
}

class FieldLeakTest : public GameFieldTest {};

TEST_F(FieldLeakTest, TwoHundredTurnsLeaveNoNodeOrBodyBehind) {
    gm()->setHighScore(1);   // the menu shows a best score before and after, as after any game
    gm()->setJewelCnt(1000); // and the skin button's new mark (a skin to buy) before and after
    runMainScene();
    step(10);
    // The menu shows the save points the games leave: what lives beside it is compared.
    auto menuTree = [] {
        TreeCount menu;
        if (Node* overlay = gm()->getCurOverlay()) countTree(overlay, nullptr, menu);
        return menu.nodes;
    };
    const std::size_t besideMenu = Node::liveNodeCount() - menuTree();
    PhysicsWorld* world = physicsManager::getInstance()->getWorld();
    ASSERT_NE(world, nullptr);

    gm()->startGame(-1, "");
    int turns = 0, games = 1;
    float angle = 100;
    while (turns < 200) {
        ASSERT_TRUE(
            runUntil([] { return gm()->getCurScene() == SCENE_GAMEOVER || (field() && field()->isAiming()); }, 60 * 60))
            << "turn " << turns;
        if (gm()->getCurScene() == SCENE_GAMEOVER) {
            gm()->gameRestart();
            ++games;
            continue;
        }
        // The start of a turn: nothing lives outside the scene.
        TreeCount tree;
        countTree(Engine::getInstance()->getRunningScene(), world, tree);
        ASSERT_EQ(Node::liveNodeCount(), tree.nodes) << "turn " << turns << ": a node outside the scene";
        ASSERT_EQ(world->getAllBodies().size(), tree.bodies) << "turn " << turns << ": a body without its node";
        ASSERT_TRUE(spBall::_ballList.empty());
        std::size_t listedInTree = 0;
        for (spBlockBase* b : spBlockBase::_blockList)
            listedInTree += b->getParent() != nullptr;
        ASSERT_EQ(listedInTree, spBlockBase::_blockList.size()) << "listed blocks stand on the field";

        const float a = angle * 3.14159265f / 180;
        const Vec2 L = field()->getLaunchPoint();
        tap(L + Vec2(0, -200), L + Vec2(std::sin(a), std::cos(a)) * 200);
        ASSERT_FALSE(field()->isAiming()) << "turn " << turns << ": the volley was launched";
        angle = angle >= 255 ? 100 : angle + 7;
        ++turns;
    }
    EXPECT_GE(games, 2) << "game overs and new games are part of the run";
    EXPECT_GT(Engine::getInstance()->getFrameCount(), std::uint64_t(turns) * 60) << "whole turns were played";
    gm()->changeScene(SCENE_MAIN, false);
    step(120); // breaks, particles and flying jewels of the last turn play out
    EXPECT_EQ(field(), nullptr);
    EXPECT_TRUE(spBlockBase::_blockList.empty());
    EXPECT_TRUE(spBall::_ballList.empty());
    EXPECT_EQ(Node::liveNodeCount() - menuTree(), besideMenu);
    TreeCount tree;
    countTree(Engine::getInstance()->getRunningScene(), world, tree);
    EXPECT_EQ(Node::liveNodeCount(), tree.nodes);
    EXPECT_EQ(world->getAllBodies().size(), 0u) << "the walls left with their field";
}

} // namespace
