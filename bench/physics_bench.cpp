// The engine's physics world against a bare Chipmunk space with the same bodies, in the same
// run: the game's field (640 x 1136, walls left, right and top, 45 blocks of 100 x 100), 200
// balls of radius 23 in flight (they do not hit each other), gravity -300, speed factor 2.
// A ball that leaves through the open bottom is shot again from the launch point.
//
// One iteration is one 1/60 s frame of each. Two sub-step settings: two steps of 1/60 s (the
// reference workload) and four of 1/120 s (the time limit alone: the world's travel rule is
// off here, so that both sides step alike). The engine side pays for
// what the game uses: node sync both ways, a contact listener with scene-graph priority
// hearing every ball-block begin, velocity limits. The bare side counts its begins in a
// Chipmunk handler. At the end the medians of the per-frame times and their ratio are printed.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/View.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace qx;

namespace {

constexpr float kWidth = 640, kHeight = 1136, kRadius = 23, kGravity = -300, kSpeed = 2;
constexpr float kFrame = 1 / 60.f, kLaunchSpeed = 900, kSpeedLimit = 1500;
constexpr int kBalls = 200, kWarmUpFrames = 240;
constexpr std::uint32_t kBall = 1, kBlock = 2, kWall = 4;

struct Box {
    Vec2 center;
    Size size;
};

// 45 of the 54 cells of a 6 x 9 grid over the upper field (nine fixed holes).
std::vector<Box> blocks() {
    std::vector<Box> out;
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 6; ++col)
            if ((row * 7 + col * 5) % 6 != 0)
                out.push_back({{kWidth / 6 * (col + 0.5f), 286 + 100.f * row}, {100, 100}});
    return out;
}

std::vector<Box> walls() {
    return {{{-50, kHeight / 2}, {100, kHeight + 400}},
            {{kWidth + 50, kHeight / 2}, {100, kHeight + 400}},
            {{kWidth / 2, kHeight + 50}, {kWidth + 200, 100}}};
}

// Where ball i starts (and is shot again from): spread over the bottom, fanned upwards.
Vec2 launchPoint(int i) { return {120 + (i % 9) * 50.f, 60 + (i / 9 % 3) * 40.f}; }
Vec2 launchVelocity(int i) {
    const float a = degreesToRadians(90 + 60 * std::sin(i * 1.7f));
    return {kLaunchSpeed * std::cos(a), kLaunchSpeed * std::sin(a)};
}

// --- the engine -----------------------------------------------------------------------------------

struct EngineField {
    RefPtr<Scene> scene;
    std::vector<Node*> balls;
    long hits = 0;

    explicit EngineField(float maxSubStep) {
        Engine* engine = Engine::getInstance();
        engine->reset();
        engine->getView()->setFrameSize(Size(kWidth, kHeight));
        engine->getView()->setDesignResolution(Size(kWidth, kHeight));
        scene = Scene::createWithPhysics();
        PhysicsWorld* world = scene->getPhysicsWorld();
        world->setGravity({0, kGravity});
        world->setSpeed(kSpeed);
        world->setMaxSubStep(maxSubStep);
        world->setMaxTravel(0);
        world->setAutoStep(false);
        Node* layer = Node::create();
        scene->addChild(layer);
        auto addStatic = [&](const Box& b, std::uint32_t category) {
            PhysicsBody* body = PhysicsBody::createBox(b.size, PhysicsMaterial(1, 1, 0));
            body->setDynamic(false);
            body->setCategoryBitmask(category);
            body->setCollisionBitmask(kBall);
            body->setContactTestBitmask(kBall); // reported only when both sides test
            Node* n = Node::create();
            n->setPosition(b.center);
            n->setPhysicsBody(body);
            layer->addChild(n);
        };
        for (const Box& b : walls())
            addStatic(b, kWall);
        for (const Box& b : blocks())
            addStatic(b, kBlock);
        for (int i = 0; i < kBalls; ++i) {
            PhysicsBody* body = PhysicsBody::createCircle(kRadius, PhysicsMaterial(1, 1, 0));
            body->setCategoryBitmask(kBall);
            body->setCollisionBitmask(kBlock | kWall);
            body->setContactTestBitmask(kBlock);
            body->setVelocityLimit(kSpeedLimit);
            body->setVelocity(launchVelocity(i));
            Node* n = Node::create();
            n->setPosition(launchPoint(i));
            n->setPhysicsBody(body);
            layer->addChild(n);
            balls.push_back(n);
        }
        auto* listener = EventListenerPhysicsContact::create();
        listener->onContactBegin = [this](PhysicsContact&) {
            ++hits;
            return true;
        };
        engine->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        engine->runWithScene(scene);
        engine->stepFrame(0); // the scene enters: bodies join the world
        AutoreleasePool::drain();
    }
    ~EngineField() { Engine::getInstance()->reset(); }

    void frame() {
        scene->getPhysicsWorld()->step(kFrame);
        for (int i = 0; i < kBalls; ++i) {
            Node* n = balls[std::size_t(i)];
            if (n->getPositionY() > -kRadius) continue;
            n->setPosition(launchPoint(i));
            n->getPhysicsBody()->setVelocity(launchVelocity(i));
        }
    }
};

// --- bare Chipmunk --------------------------------------------------------------------------------

struct BareField {
    cpSpace* space = cpSpaceNew();
    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;
    std::vector<cpBody*> balls;
    int steps;
    double sub;
    long hits = 0;

    explicit BareField(float maxSubStep) {
        const double total = double(kFrame) * kSpeed;
        steps = int(std::ceil(total / maxSubStep - 1e-6));
        sub = total / steps;
        cpSpaceSetGravity(space, cpv(0, kGravity));
        cpCollisionHandler* h = cpSpaceAddCollisionHandler(space, kBall, kBlock);
        h->userData = this;
        h->beginFunc = [](cpArbiter*, cpSpace*, cpDataPointer data) -> cpBool {
            ++static_cast<BareField*>(data)->hits;
            return cpTrue;
        };
        auto addStatic = [&](const Box& b, std::uint32_t category) {
            cpBody* body = cpSpaceAddBody(space, cpBodyNewKinematic());
            cpBodySetPosition(body, cpv(b.center.x, b.center.y));
            cpShape* s = cpSpaceAddShape(space, cpBoxShapeNew(body, b.size.width, b.size.height, 0));
            cpShapeSetElasticity(s, 1);
            cpShapeSetFriction(s, 0);
            cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, category, kBall));
            cpShapeSetCollisionType(s, category);
            bodies.push_back(body);
            shapes.push_back(s);
        };
        for (const Box& b : walls())
            addStatic(b, kWall);
        for (const Box& b : blocks())
            addStatic(b, kBlock);
        const double mass = cpAreaForCircle(0, kRadius);
        for (int i = 0; i < kBalls; ++i) {
            cpBody* body = cpSpaceAddBody(space, cpBodyNew(mass, cpMomentForCircle(mass, 0, kRadius, cpvzero)));
            const Vec2 p = launchPoint(i), v = launchVelocity(i);
            cpBodySetPosition(body, cpv(p.x, p.y));
            cpBodySetVelocity(body, cpv(v.x, v.y));
            cpShape* s = cpSpaceAddShape(space, cpCircleShapeNew(body, kRadius, cpvzero));
            cpShapeSetElasticity(s, 1);
            cpShapeSetFriction(s, 0);
            cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, kBall, kBlock | kWall));
            cpShapeSetCollisionType(s, kBall);
            bodies.push_back(body);
            shapes.push_back(s);
            balls.push_back(body);
        }
    }
    ~BareField() {
        for (cpShape* s : shapes) {
            cpSpaceRemoveShape(space, s);
            cpShapeFree(s);
        }
        for (cpBody* b : bodies) {
            cpSpaceRemoveBody(space, b);
            cpBodyFree(b);
        }
        cpSpaceFree(space);
    }

    void frame() {
        for (int i = 0; i < steps; ++i)
            cpSpaceStep(space, sub);
        for (int i = 0; i < kBalls; ++i) {
            cpBody* b = balls[std::size_t(i)];
            if (cpBodyGetPosition(b).y > -kRadius) continue;
            const Vec2 p = launchPoint(i), v = launchVelocity(i);
            cpBodySetPosition(b, cpv(p.x, p.y));
            cpBodySetVelocity(b, cpv(v.x, v.y));
        }
    }
};

// Engine and bare frames alternate inside one loop (their order swapping every iteration),
// each timed on its own: a busy machine slows both alike, so the ratio holds still.
void runFrames(benchmark::State& state, float maxSubStep) {
    using Clock = std::chrono::steady_clock;
    EngineField engine(maxSubStep);
    BareField bare(maxSubStep);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        engine.frame();
        bare.frame();
    }
    const long engineHits = engine.hits, bareHits = bare.hits;
    Clock::duration engineTime{}, bareTime{};
    bool engineFirst = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (engineFirst)
            engine.frame();
        else
            bare.frame();
        const auto t1 = Clock::now();
        if (engineFirst)
            bare.frame();
        else
            engine.frame();
        const auto t2 = Clock::now();
        engineTime += engineFirst ? t1 - t0 : t2 - t1;
        bareTime += engineFirst ? t2 - t1 : t1 - t0;
        engineFirst = !engineFirst;
    }
    const double n = double(state.iterations());
    const double e = std::chrono::duration<double, std::micro>(engineTime).count() / n;
    const double b = std::chrono::duration<double, std::micro>(bareTime).count() / n;
    state.counters["engine_us"] = e;
    state.counters["bare_us"] = b;
    state.counters["ratio"] = b > 0 ? e / b : 0;
    // The same work on both sides: ball-block contacts begun per frame.
    state.counters["engine_hits"] = double(engine.hits - engineHits) / n;
    state.counters["bare_hits"] = double(bare.hits - bareHits) / n;
}

void BM_Frame_2x60(benchmark::State& s) { runFrames(s, 1 / 60.f); }
void BM_Frame_4x120(benchmark::State& s) { runFrames(s, 1 / 120.f); }

// Keeps the medians of the repetitions' counters.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<std::string, double>> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                for (const auto& [name, counter] : r.counters)
                    medians[r.run_name.function_name][name] = counter.value;
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_Frame_2x60", BM_Frame_2x60)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Frame_4x120", BM_Frame_4x120)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nper-frame medians of %s (engine world / bare Chipmunk space; aim <= 1.3):\n", "9 repetitions");
    for (const auto& entry : reporter.medians) {
        // Not a structured binding: the lambda captures the medians.
        const std::string& name = entry.first;
        const auto& m = entry.second;
        auto get = [&](const char* key) {
            auto it = m.find(key);
            return it == m.end() ? 0.0 : it->second;
        };
        std::printf("%-16s engine %8.1f us  bare %8.1f us  ratio %.2f  (contacts/frame %.1f vs %.1f)\n", name.c_str(),
                    get("engine_us"), get("bare_us"), get("ratio"), get("engine_hits"), get("bare_hits"));
    }
    benchmark::Shutdown();
    return 0;
}
