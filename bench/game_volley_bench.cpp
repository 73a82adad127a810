// A volley of 200 balls through a full play field, in the engine with rendering off, against
// a bare Chipmunk space with the same bodies, in the same run.
//
// Engine side: the real main scene and play field, its rows replaced by a full field (seven
// rows of circles, turning boxes and triangles, numbers too high to break), and 200 counted
// balls in flight; a ball that falls out is launched again from the launch point. One
// iteration is one 1/60 s frame of the engine: input, scheduler (balls and their trails),
// actions (turning blocks, hit animations), the physics world (at the game's speed factor 2,
// as many sub-steps as its travel rule asks for) with the game's contact dispatch and block
// hits, node sync. Bare side: one cpSpace with the same walls, blocks (kinematic, turning like
// the game's), balls (radius 23, same materials, gravity, velocity and turn limits, the 250
// minimum after a block hit in the begin handler), stepped in as many equal sub-steps as the
// engine's last frame took. Frames alternate (order swapped every iteration); the printed ratio is
// engine / bare per frame.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FileUtils.h"
#include "game/flow/GameManager.h"
#include "game/flow/mainScene.h"
#include "game/gameLayer.h"
#include "game/physicsManager.h"
#include "game/spBall.h"
#include "game/spBlockBase.h"
#include "game/spBlockBox.h"
#include "game/spBlockCircle.h"
#include "game/spBlockTriangle.h"
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace qx;

namespace {

constexpr int kBalls = 200;
constexpr float kFrame = 1 / 60.f;
constexpr int kWarmUpFrames = 240;
constexpr int kHuge = 100000000; // blocks never break during the run

struct BlockSpec {
    Vec2 position;
    int kind; // 1 circle, 2 box, 3 triangle
    int turn; // 0 clockwise, 1 counter-clockwise
};

// Launch direction of ball i: fanned over the field below the launch point.
Vec2 launchDirection(int i) {
    const float a = degreesToRadians(100.f + float((i * 37) % 161));
    return {std::sin(a), std::cos(a)};
}

// --- the engine: the game itself ------------------------------------------------------------------

struct GameField {
    std::vector<BlockSpec> specs;
    Vec2 launch;
    long hits = 0;

    GameField() {
        Engine* engine = Engine::getInstance();
        engine->reset();
        engine->getView()->setFrameSize(Size(640, 1136));
        engine->getView()->setDesignResolution(Size(640, 1136));
        GameManager::getInstance()->resetForTesting();
        engine->runWithScene(mainScene::createScene());
        engine->stepFrame(kFrame);
        GameManager::getInstance()->startGame(-1, "");
        for (int i = 0; i < 60; ++i)
            engine->stepFrame(kFrame);
        gameLayer* field = GameManager::getInstance()->getGameLayer();
        launch = field->getLaunchPoint();
        for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
            b->removeFromParent();
        // Seven rows between the new rows and the danger row, 4 and 5 columns in turn.
        const float gap = _gf_block_move_gap;
        for (int row = 1; row <= 7; ++row) {
            const int n = 4 + row % 2;
            for (int c = 0; c < n; ++c) {
                const Vec2 p(rowGenerator::columnX(c, n, 640), field->getNewRowLine() + gap * float(row));
                const int kind = 1 + (row + c) % 3;
                const int turn = (row * 3 + c) % 2;
                spBlockBase* b = kind == 1 ? static_cast<spBlockBase*>(spBlockCircle::create(p, kHuge, -1, turn, 0))
                                 : kind == 2
                                     ? static_cast<spBlockBase*>(spBlockBox::create(p, kHuge, -1, turn, 0))
                                     : static_cast<spBlockBase*>(spBlockTriangle::create(p, kHuge, -1, turn, 0));
                field->getBlockContainer()->addChild(b, gameLayer::kBlockZ);
                specs.push_back({p, kind, turn});
            }
        }
        field->gameRecord().ballCnt = kBalls;
        for (int i = 0; i < kBalls; ++i)
            launchBall(i);
        engine->stepFrame(kFrame);
        AutoreleasePool::drain();
    }
    ~GameField() {
        Engine::getInstance()->reset();
        GameManager::getInstance()->resetForTesting();
    }

    // A counted ball of the game with its body and launch speed at once (no growth).
    void launchBall(int i) {
        gameLayer* field = GameManager::getInstance()->getGameLayer();
        spBall* ball = spBall::create(-1, true);
        ball->setPosition(launch);
        field->addChild(ball, gameLayer::kBallZ);
        ball->setForce(launch + launchDirection(i) * 100, false);
        ball->stopAllActions();
        ball->setScale(spBall::kScale);
        ball->readyShot();
    }

    void frame() {
        const std::size_t before = spBall::_ballList.size();
        Engine::getInstance()->stepFrame(kFrame);
        // Keep 200 in flight: the fallen ones go again (the turn never ends).
        for (std::size_t i = spBall::_ballList.size(); i < std::size_t(kBalls); ++i)
            launchBall(int(i + before));
        long total = 0;
        for (spBlockBase* b : spBlockBase::_blockList)
            total += kHuge - b->getNumber();
        hits = total;
    }
};

// --- bare Chipmunk --------------------------------------------------------------------------------

struct BareField {
    cpSpace* space = cpSpaceNew();
    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;
    std::vector<cpBody*> balls;
    int steps = 4;
    long stepsRun = 0;
    double sub = 0;
    long hits = 0;
    Vec2 launch;

    // The game's ball limits: its speed and how fast it may turn.
    static void limit(cpBody* body) {
        const cpVect v = cpBodyGetVelocity(body);
        if (cpvlength(v) > spBall::kSpeedLimit) cpBodySetVelocity(body, cpvmult(cpvnormalize(v), spBall::kSpeedLimit));
        const double w = cpBodyGetAngularVelocity(body);
        if (std::fabs(w) > spBall::kAngularSpeedLimit)
            cpBodySetAngularVelocity(body, std::copysign(double(spBall::kAngularSpeedLimit), w));
    }
    static void limitVelocity(cpBody* body, cpVect gravity, double damping, double dt) {
        cpBodyUpdateVelocity(body, gravity, damping, dt);
        limit(body);
    }

    BareField(const std::vector<BlockSpec>& specs, Vec2 launchPoint) : launch(launchPoint) {
        const double total = double(kFrame) * physicsManager::kBaseSpeed;
        steps = int(std::ceil(total / (1.0 / 120) - 1e-6));
        sub = total / steps;
        cpSpaceSetGravity(space, cpv(0, physicsManager::kGravityY));
        cpCollisionHandler* h = cpSpaceAddCollisionHandler(space, 2, 8);
        h->userData = this;
        h->beginFunc = [](cpArbiter* arb, cpSpace*, cpDataPointer data) -> cpBool {
            ++static_cast<BareField*>(data)->hits;
            CP_ARBITER_GET_BODIES(arb, ball, block);
            (void)block;
            const cpVect v = cpBodyGetVelocity(ball);
            const double speed = cpvlength(v);
            if (speed < spBall::kMinSpeedAfterHit && speed > 0)
                cpBodySetVelocity(ball, cpvmult(v, spBall::kMinSpeedAfterHit / speed));
            return cpTrue;
        };
        const PhysicsMaterial wall = physicsManager::getPhysicsMaterialWithWall();
        const PhysicsMaterial block = physicsManager::getPhysicsMaterialWithBlock();
        const PhysicsMaterial ballM = physicsManager::getPhysicsMaterialWithBall();
        auto addShape = [&](cpBody* body, cpShape* s, const PhysicsMaterial& m, unsigned category, unsigned mask) {
            cpSpaceAddShape(space, s);
            cpShapeSetElasticity(s, m.restitution);
            cpShapeSetFriction(s, m.friction);
            cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, category, mask));
            cpShapeSetCollisionType(s, category);
            shapes.push_back(s);
            (void)body;
        };
        // Walls: top, left, right (inner edges y = H, x = 0, x = W + 1).
        const struct {
            Vec2 centre;
            Size size;
        } walls[] = {{{320, 1136 + 150}, {640, 300}}, {{-150, 568}, {300, 1136}}, {{640 + 151, 568}, {300, 1136}}};
        cpBody* statics = cpSpaceGetStaticBody(space);
        for (const auto& w : walls) {
            const cpBB bb = cpBBNewForExtents(cpv(w.centre.x, w.centre.y), w.size.width / 2, w.size.height / 2);
            addShape(statics, cpBoxShapeNew2(statics, bb, 0), wall, 1, 14);
        }
        const double turn = degreesToRadians(50.f) / physicsManager::kBaseSpeed; // per simulated second
        for (const BlockSpec& b : specs) {
            cpBody* body = cpSpaceAddBody(space, cpBodyNewKinematic());
            cpBodySetPosition(body, cpv(b.position.x, b.position.y));
            if (b.kind != 1) cpBodySetAngularVelocity(body, b.turn == 0 ? -turn : turn);
            bodies.push_back(body);
            if (b.kind == 1) {
                addShape(body, cpCircleShapeNew(body, 50, cpvzero), block, 8, 6);
            } else if (b.kind == 2) {
                addShape(body, cpBoxShapeNew(body, 90, 90, 0), block, 8, 6);
            } else {
                const double s = 0.9333333;
                const cpVect tri[3] = {cpv(0, 69 * s), cpv(60 * s, -34 * s), cpv(-60 * s, -34 * s)};
                addShape(body, cpPolyShapeNewRaw(body, 3, tri, 0), block, 8, 6);
            }
        }
        const float r = 50.f * spBall::kScale;
        const double mass = ballM.density * cpAreaForCircle(0, r);
        for (int i = 0; i < kBalls; ++i) {
            cpBody* body = cpSpaceAddBody(space, cpBodyNew(mass, cpMomentForCircle(mass, 0, r, cpvzero)));
            cpBodySetVelocityUpdateFunc(body, limitVelocity);
            bodies.push_back(body);
            balls.push_back(body);
            addShape(body, cpCircleShapeNew(body, r, cpvzero), ballM, 2, 15);
            relaunch(body, i);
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
    void relaunch(cpBody* body, int i) {
        const Vec2 v = launchDirection(i) * spBall::kSpeed;
        cpBodySetPosition(body, cpv(launch.x, launch.y));
        cpBodySetVelocity(body, cpv(v.x, v.y));
    }
    // As many sub-steps as the engine's world took last (the same work on both sides).
    void frame() {
        if (const PhysicsWorld* w = physicsManager::getInstance()->getWorld(); w && w->getLastSubStepCount() > 0) {
            steps = w->getLastSubStepCount();
            sub = double(kFrame) * physicsManager::kBaseSpeed / steps;
        }
        stepsRun += steps;
        for (int i = 0; i < steps; ++i) {
            cpSpaceStep(space, sub);
            for (cpBody* b : balls)
                limit(b);
        }
        for (std::size_t i = 0; i < balls.size(); ++i)
            if (cpBodyGetPosition(balls[i]).y < 0) relaunch(balls[i], int(i));
    }
};

void BM_Volley(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    seedRandom(7);
    GameField game;
    BareField bare(game.specs, game.launch);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        game.frame();
        bare.frame();
    }
    const long gameHits = game.hits, bareHits = bare.hits, bareSteps = bare.stepsRun;
    Clock::duration gameTime{}, bareTime{};
    bool gameFirst = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (gameFirst)
            game.frame();
        else
            bare.frame();
        const auto t1 = Clock::now();
        if (gameFirst)
            bare.frame();
        else
            game.frame();
        const auto t2 = Clock::now();
        gameTime += gameFirst ? t1 - t0 : t2 - t1;
        bareTime += gameFirst ? t2 - t1 : t1 - t0;
        gameFirst = !gameFirst;
    }
    const double n = double(state.iterations());
    const double g = std::chrono::duration<double, std::micro>(gameTime).count() / n;
    const double b = std::chrono::duration<double, std::micro>(bareTime).count() / n;
    state.counters["game_us"] = g;
    state.counters["bare_us"] = b;
    state.counters["ratio"] = b > 0 ? g / b : 0;
    state.counters["game_hits"] = double(game.hits - gameHits) / n;
    state.counters["bare_hits"] = double(bare.hits - bareHits) / n;
    state.counters["balls"] = double(spBall::_ballList.size());
    state.counters["sub_steps"] = double(bare.stepsRun - bareSteps) / n;
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                for (const auto& [name, counter] : r.counters)
                    medians[name] = counter.value;
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    // The game's content (atlas, font, particles) from the build tree unless told otherwise.
    setenv("QUILLIX_RESOURCES", QUILLIX_BENCH_RESOURCES, 0);
    const std::string data = (std::filesystem::temp_directory_path() / "quillix-volley-bench").string();
    std::filesystem::create_directories(data);
    FileUtils::getInstance()->setWritablePath(data);
    benchmark::RegisterBenchmark("BM_Volley200", BM_Volley)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto get = [&](const char* key) { return reporter.medians.count(key) ? reporter.medians[key] : 0.0; };
    std::printf("\nvolley of %d balls, per-frame medians (game frame / bare Chipmunk; aim <= 1.5):\n", kBalls);
    std::printf(
        "game %8.1f us  bare %8.1f us  ratio %.2f  (block hits/frame %.1f vs %.1f, balls %.0f, sub-steps %.1f)\n",
        get("game_us"), get("bare_us"), get("ratio"), get("game_hits"), get("bare_hits"), get("balls"),
        get("sub_steps"));
    benchmark::Shutdown();
    std::filesystem::remove_all(data);
    return 0;
}
