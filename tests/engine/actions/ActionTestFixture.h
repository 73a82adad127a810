#pragma once
// Shared set-up of the action tests: a running scene on the engine (renderer off), time driven
// by Engine::stepFrame with a fixed dt, and a leak check after each test.
#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace qx::test {

// A node that reports its destruction (to prove when it dies, and that nothing used it after).
// The flag is shared so that a node outliving a failed test writes to live memory.
class TrackedNode : public Node {
public:
    using Flag = std::shared_ptr<bool>;
    static TrackedNode* create(const Flag& destroyed) {
        auto* node = new TrackedNode(destroyed);
        node->autorelease();
        return node;
    }
    static Flag makeFlag() { return std::make_shared<bool>(false); }

protected:
    explicit TrackedNode(Flag destroyed) : _destroyed(std::move(destroyed)) {}
    ~TrackedNode() override { *_destroyed = true; }

private:
    Flag _destroyed;
};

// Collects error lines instead of printing them, for the duration of its scope.
class LogCapture {
public:
    LogCapture() {
        _previous = setLogSink([this](LogLevel level, const std::string& subsystem, const std::string& message) {
            if (level == LogLevel::Error) errors.push_back(subsystem + ": " + message);
        });
    }
    ~LogCapture() { setLogSink(_previous); }
    std::vector<std::string> errors;

private:
    LogSink _previous;
};

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = Engine::getInstance();
        engine->reset();
        refsAtStart = Ref::liveCount();
        scene = Scene::create();
        engine->runWithScene(scene);
        engine->stepFrame(0); // the scene enters: nodes added to it run
    }
    void TearDown() override {
        engine->reset();
        AutoreleasePool::drain();
        EXPECT_EQ(Ref::liveCount(), refsAtStart) << "objects leaked";
    }

    Node* addNode(Vec2 position = {}) {
        Node* node = Node::create();
        node->setPosition(position);
        scene->addChild(node);
        return node;
    }
    // Runs n frames of dt; `frame` numbers them from 1 across calls.
    void run(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            engine->stepFrame(dt);
        }
    }
    ActionManager* actions() const { return engine->getActionManager(); }

    Engine* engine = nullptr;
    Scene* scene = nullptr;
    int frame = 0;
    std::size_t refsAtStart = 0;
};

} // namespace qx::test
