// Work run while the world steps: asked for in a frame's updates, it runs beside the step on
// another thread, in order, and is done (and its job let go of on the main thread) when the
// frame is; asked for anywhere else, or in a frame without a world, it runs at once.
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"
#include <memory>
#include <thread>
#include <vector>

using namespace qx;

namespace {

class PhysicsJobs : public test::EngineTest {
protected:
    // A node whose update asks for n jobs, each noting its order and thread.
    void askFromUpdate(Scene* scene, int n) {
        Node* node = Node::create();
        scene->addChild(node);
        node->schedule(
            [this, n](float) {
                for (int i = 0; i < n; ++i)
                    Engine::getInstance()->runDuringPhysics([this, i] {
                        order.push_back(i);
                        threads.push_back(std::this_thread::get_id());
                    });
                asked = true;
            },
            0, "ask");
    }
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    bool asked = false;
};

// Notes on which thread the job holding it was destroyed.
struct Witness {
    std::thread::id* destroyedOn;
    ~Witness() { *destroyedOn = std::this_thread::get_id(); }
};

TEST_F(PhysicsJobs, AskedInAFrameWithAWorldTheyRunBesideTheStepAndAreDoneWithTheFrame) {
    Scene* scene = Scene::createWithPhysics();
    Engine::getInstance()->runWithScene(scene);
    askFromUpdate(scene, 50);
    std::thread::id destroyedOn;
    scene->schedule(
        [&](float) {
            auto witness = std::make_shared<Witness>(Witness{&destroyedOn});
            Engine::getInstance()->runDuringPhysics([witness] {});
        },
        0, "witness");
    step();
    ASSERT_TRUE(asked);
    ASSERT_EQ(order.size(), 50u) << "all done when the frame is";
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[std::size_t(i)], i) << "in the order asked";
    for (const std::thread::id& t : threads)
        EXPECT_NE(t, std::this_thread::get_id()) << "beside the step, not on the main thread";
    EXPECT_EQ(destroyedOn, std::this_thread::get_id()) << "a job is let go of on the main thread";
    step(3);
    EXPECT_EQ(order.size(), 200u) << "every frame anew";
}

TEST_F(PhysicsJobs, AskedOutsideAFrameOrWithoutAWorldTheyRunAtOnce) {
    int ran = 0;
    Engine::getInstance()->runDuringPhysics([&] { ++ran; });
    EXPECT_EQ(ran, 1) << "outside a frame";

    Scene* plain = Scene::create();
    Engine::getInstance()->runWithScene(plain);
    askFromUpdate(plain, 3);
    step();
    ASSERT_EQ(order.size(), 3u);
    for (const std::thread::id& t : threads)
        EXPECT_EQ(t, std::this_thread::get_id()) << "no world to step beside";
    Engine::getInstance()->runDuringPhysics(nullptr); // nothing to run: no harm
}

} // namespace
