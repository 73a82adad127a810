/*
 * Checks that work posted to the engine's main thread queue is run by a frame, on the main thread
 * and in posting order. Each test posts callbacks that record into its local variables, drives
 * frames with step() and compares the record. The callbacks capture those locals by reference, so
 * they have to run before the test returns.
 */
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "tests/support/TestSupport.h"
#include <atomic>
#include <thread>
#include <vector>

using namespace qx;

namespace {

class MainThreadPosting : public test::EngineTest {};

TEST_F(MainThreadPosting, WorkFromManyThreadsRunsOnTheMainThreadInEachThreadsOrder) {
    constexpr int kThreads = 8, kPerThread = 500;
    MainThreadQueue* queue = Engine::getInstance()->getMainThreadQueue();
    const auto mainId = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                queue->post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) ++offMain;
                    // Needs no lock: the callbacks and the size checks below are meant to share
                    // the main thread, and the workers only post.
                    seen[t].push_back(i);
                });
        });
    // Frames run while the workers post: nothing is lost or reordered across drains.
    int frames = 0;
    // The cap makes lost work show up as a failed size check below instead of an endless loop.
    while (frames < 10000) {
        step();
        ++frames;
        bool done = true;
        for (auto& s : seen)
            done = done && s.size() == kPerThread;
        if (done) break;
    }
    for (auto& w : workers)
        w.join();
    step();
    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), std::size_t(kPerThread));
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST_F(MainThreadPosting, WorkPostedWhileDrainingWaitsForTheNextFrame) {
    MainThreadQueue* queue = Engine::getInstance()->getMainThreadQueue();
    std::vector<int> order;
    queue->post([&] {
        order.push_back(1);
        // Posted while 1 is running and 2 is already queued, so 3 is missing from the first
        // frame's result.
        queue->post([&] { order.push_back(3); });
    });
    queue->post([&] { order.push_back(2); });
    step();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainThreadPosting, StoppedEngineStillHandsOverWork) {
    Engine::getInstance()->stopAnimation();
    int ran = 0;
    Engine::getInstance()->getMainThreadQueue()->post([&] { ++ran; });
    step();
    EXPECT_EQ(ran, 1);
}

} // namespace
