// Rendered frames of the game on an offscreen GLES2 context (SDL's offscreen driver; Mesa's
// software rasteriser here), each against a clears-only frame of the same run.
//
//  - aiming: a new game at its first aiming phase, a finger held down and dragged so that the
//    guide shows (aim: median <= 1.5 ms);
//  - volley: play speed 2, the real play field filled with seven rows of circles, turning
//    boxes and triangles (numbers topped up so that none breaks) and 200 counted balls kept
//    in flight; a ball that falls out is launched again (aim: median <= 16.7 ms, p95 <= 25).
//
// A frame is Engine::stepFrame(1/60) followed by glFinish, so that the rasteriser's work is
// in it. The clears-only frame is the renderer's begin and end of a frame with nothing drawn,
// also finished. The two alternate (the first of each pair alternating too) so that load
// that changes during the run hits both alike; the ratios are of the medians and the median
// of the per-pair ratios.
//   game_frame_bench [--frames N] [--screenshot PATH] [--only aiming|volley] [--breakdown]
// --breakdown prints, after the figures, what each group of nodes (by class) costs a frame.
// --screenshot writes the last volley frame as a PNG at PATH, the last aiming frame at
// PATH.aiming.png.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "game/flow/GameManager.h"
#include "game/flow/mainScene.h"
#include "game/gameLayer.h"
#include "game/physicsManager.h"
#include "game/rowGenerator.h"
#include "game/spBall.h"
#include "game/spBlockBase.h"
#include "game/spBlockBox.h"
#include "game/spBlockCircle.h"
#include "game/spBlockTriangle.h"
#include <GLES2/gl2.h>
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace qx;

namespace {

constexpr int kWidth = 640, kHeight = 1136, kBalls = 200;
constexpr float kFrame = 1 / 60.f;
constexpr int kStartNumber = 9000, kTopUpBelow = 100;

bool makeContext() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // The attributes of the desktop program's context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow("game_frame_bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return false;
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    return gl && SDL_GL_MakeCurrent(window, gl) == 0;
}

double microsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(std::ceil(p * double(v.size()))) - (p > 0 ? 1 : 0));
    return v[i];
}

double threadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Figures {
    double median = 0, p95 = 0, max = 0, clearMedian = 0, ratio = 0, pairRatio = 0;
    double cpuMedian = 0; // the main thread's CPU time of a game frame (the rest is the rasteriser's)
    double subSteps = 0;  // physics sub-steps per game frame, on average
    unsigned drawCalls = 0;
};

// frame() runs one game frame; both it and the clears-only frame are finished and timed.
template <class F> Figures measure(int pairs, F frame) {
    Engine* engine = Engine::getInstance();
    Renderer* renderer = engine->getRenderer();
    View* view = engine->getView();
    auto clearsOnly = [&] {
        renderer->beginFrame(view->getViewportRect(), view->getFrameSize(), view->getDesignResolution(),
                             Color4F(0, 0, 0, 1));
        renderer->endFrame();
    };
    auto timed = [](auto&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        glFinish();
        return microsSince(t0);
    };
    std::vector<double> game, clears, ratios, cpu;
    unsigned drawCalls = 0;
    long subSteps = 0;
    auto timedGame = [&] {
        const double c0 = threadMicros();
        const double t = timed(frame);
        cpu.push_back(threadMicros() - c0);
        if (Scene* scene = engine->getRunningScene(); scene && scene->getPhysicsWorld())
            subSteps += scene->getPhysicsWorld()->getLastSubStepCount();
        return t;
    };
    for (int i = 0; i < pairs; ++i) {
        double g, c;
        if (i % 2) {
            g = timedGame();
            drawCalls = std::max(drawCalls, renderer->getDrawCalls());
            c = timed(clearsOnly);
        } else {
            c = timed(clearsOnly);
            g = timedGame();
            drawCalls = std::max(drawCalls, renderer->getDrawCalls());
        }
        game.push_back(g);
        clears.push_back(c);
        ratios.push_back(c > 0 ? g / c : 0);
    }
    Figures f;
    f.median = percentile(game, 0.5);
    f.p95 = percentile(game, 0.95);
    f.max = percentile(game, 1);
    f.clearMedian = percentile(clears, 0.5);
    f.ratio = f.clearMedian > 0 ? f.median / f.clearMedian : 0;
    f.pairRatio = percentile(ratios, 0.5);
    f.drawCalls = drawCalls;
    f.cpuMedian = percentile(cpu, 0.5);
    f.subSteps = pairs > 0 ? double(subSteps) / pairs : 0;
    return f;
}

void print(const char* name, const Figures& f, const char* aim) {
    std::printf("%-7s frame median %8.0f us  p95 %8.0f  max %8.0f | clears-only %6.0f us | ratio %5.1f (pairs %5.1f) | "
                "main thread %6.0f us | %u draw calls, %.1f physics sub-steps | aim %s\n",
                name, f.median, f.p95, f.max, f.clearMedian, f.ratio, f.pairRatio, f.cpuMedian, f.drawCalls, f.subSteps,
                aim);
}

// --- where the time goes ---------------------------------------------------------------------------

std::string className(const Node* node) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string text = status == 0 && name ? name.get() : typeid(*node).name();
    // create() makes a local subclass of the class: "qx::Node::createWith<spBall>(...)::Made".
    const std::size_t open = text.find("createWith<");
    if (open != std::string::npos) {
        const std::size_t from = open + 11, to = text.find_first_of(",>", from);
        if (to != std::string::npos) text = text.substr(from, to - from);
    }
    return text;
}

// The drawn nodes grouped by class, the groups of layers with many children (the scene's
// layer, the field, the block container) opened up one level.
void collectGroups(Node* node, int depth, std::map<std::string, std::vector<Node*>>& groups) {
    for (Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        const std::string name = className(child);
        if (depth < 3 && child->getChildrenCount() > 2 &&
            (name == "mainScene" || name == "gameLayer" || name == "qx::Node")) {
            collectGroups(child, depth + 1, groups);
            continue;
        }
        groups[name].push_back(child);
    }
}

// Per group: the median frame with the group hidden, interleaved with frames that show
// everything; the difference is what the group costs.
template <class F> void breakdown(int frames, F frame) {
    Engine* engine = Engine::getInstance();
    auto timed = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        glFinish();
        return microsSince(t0);
    };
    std::map<std::string, std::vector<Node*>> groups;
    collectGroups(engine->getRunningScene(), 0, groups);
    std::vector<std::string> names;
    for (const auto& [name, nodes] : groups)
        names.push_back(name);
    for (const std::string& name : names) {
        std::vector<double> shown, hidden;
        for (int i = 0; i < frames; ++i) {
            shown.push_back(timed());
            std::map<std::string, std::vector<Node*>> now;
            collectGroups(engine->getRunningScene(), 0, now);
            std::vector<RefPtr<Node>> off;
            for (Node* n : now[name]) {
                n->setVisible(false);
                off.emplace_back(n);
            }
            hidden.push_back(timed());
            for (auto& n : off)
                n->setVisible(true);
        }
        std::printf("  %-28s %5zu nodes  costs %8.0f us (frame %8.0f shown, %8.0f hidden)\n", name.c_str(),
                    groups[name].size(), percentile(shown, 0.5) - percentile(hidden, 0.5), percentile(shown, 0.5),
                    percentile(hidden, 0.5));
    }
}

void startScene() {
    Engine* engine = Engine::getInstance();
    engine->reset();
    engine->getView()->setFrameSize(Size(kWidth, kHeight));
    engine->getView()->setDesignResolution(Size(kWidth, kHeight));
    GameManager::getInstance()->resetForTesting();
    GameManager::getInstance()->setFirstHelpClose(true); // a player who has seen the tutorial
    GameManager::getInstance()->setPlaySpeed(2);
    engine->runWithScene(mainScene::createScene());
    engine->stepFrame(kFrame);
    GameManager::getInstance()->startGame(-1, "");
    for (int i = 0; i < 60; ++i)
        engine->stepFrame(kFrame);
}

// --- aiming -------------------------------------------------------------------------------------

Figures aiming(int pairs, const std::string& screenshot, bool explain) {
    seedRandom(7);
    startScene();
    Engine* engine = Engine::getInstance();
    for (int i = 0; i < 600 && !(GameManager::getInstance()->getGameLayer() &&
                                 GameManager::getInstance()->getGameLayer()->isAiming());
         ++i)
        engine->stepFrame(kFrame);
    if (!GameManager::getInstance()->getGameLayer() || !GameManager::getInstance()->getGameLayer()->isAiming()) {
        std::fprintf(stderr, "game_frame_bench: the game never reached its aiming phase\n");
        return {};
    }
    // A finger down below the launch point and moving a little every frame: the guide shows.
    const Vec2 launch = GameManager::getInstance()->getGameLayer()->getLaunchPoint();
    View* view = engine->getView();
    engine->queueTouchBegan(1, view->designToWindow(launch + Vec2(-120, -300)));
    engine->stepFrame(kFrame);
    int k = 0;
    auto frame = [&] {
        const float x = -120 + float(k++ % 240);
        engine->queueTouchMoved(1, view->designToWindow(launch + Vec2(x, -300)));
        engine->stepFrame(kFrame);
    };
    for (int i = 0; i < 60; ++i)
        frame();
    const Figures f = measure(pairs, frame);
    if (!screenshot.empty()) {
        frame();
        if (!ScreenCapture::saveFrameToPNG(screenshot)) std::fprintf(stderr, "cannot write %s\n", screenshot.c_str());
    }
    if (explain) breakdown(60, frame);
    return f;
}

// --- the volley -----------------------------------------------------------------------------------

Vec2 launchDirection(int i) {
    const float a = degreesToRadians(100.f + float((i * 37) % 161));
    return {std::sin(a), std::cos(a)};
}

void launchBall(int i) {
    gameLayer* field = GameManager::getInstance()->getGameLayer();
    spBall* ball = spBall::create(-1, true);
    ball->setPosition(field->getLaunchPoint());
    field->addChild(ball, gameLayer::kBallZ);
    ball->setForce(field->getLaunchPoint() + launchDirection(i) * 100, false);
    ball->stopAllActions();
    ball->setScale(spBall::kScale);
    ball->readyShot();
}

void fillField() {
    gameLayer* field = GameManager::getInstance()->getGameLayer();
    for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
        b->removeFromParent();
    const float gap = _gf_block_move_gap;
    for (int row = 1; row <= 7; ++row) {
        const int n = 4 + row % 2;
        for (int c = 0; c < n; ++c) {
            const Vec2 p(rowGenerator::columnX(c, n, kWidth), field->getNewRowLine() + gap * float(row));
            const int kind = 1 + (row + c) % 3;
            const int turn = (row * 3 + c) % 2;
            const int number = kStartNumber + row * 100 + c * 7;
            spBlockBase* b = kind == 1   ? static_cast<spBlockBase*>(spBlockCircle::create(p, number, -1, turn, 0))
                             : kind == 2 ? static_cast<spBlockBase*>(spBlockBox::create(p, number, -1, turn, 0))
                                         : static_cast<spBlockBase*>(spBlockTriangle::create(p, number, -1, turn, 0));
            field->getBlockContainer()->addChild(b, gameLayer::kBlockZ);
        }
    }
}

Figures volley(int pairs, const std::string& screenshot, bool explain) {
    seedRandom(7);
    startScene();
    Engine* engine = Engine::getInstance();
    if (!GameManager::getInstance()->getGameLayer()) {
        std::fprintf(stderr, "game_frame_bench: no play field\n");
        return {};
    }
    physicsManager::getInstance()->setSpeedFactor(2 * 2.f);
    fillField();
    GameManager::getInstance()->getGameLayer()->gameRecord().ballCnt = kBalls;
    for (int i = 0; i < kBalls; ++i)
        launchBall(i);
    int launched = kBalls;
    auto frame = [&] {
        engine->stepFrame(kFrame);
        for (std::size_t i = spBall::_ballList.size(); i < std::size_t(kBalls); ++i)
            launchBall(launched++);
        for (spBlockBase* b : spBlockBase::_blockList)
            if (b->isNumbered() && b->getNumber() < kTopUpBelow) {
                b->setNumber(kStartNumber);
                b->showNumber();
            }
    };
    for (int i = 0; i < 240; ++i)
        frame();
    const Figures f = measure(pairs, frame);
    if (!screenshot.empty()) {
        frame();
        if (!ScreenCapture::saveFrameToPNG(screenshot)) std::fprintf(stderr, "cannot write %s\n", screenshot.c_str());
    }
    if (explain) breakdown(60, frame);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    int pairs = 600;
    std::string screenshot, only;
    bool explain = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            pairs = std::max(10, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
            screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i];
        else if (!std::strcmp(argv[i], "--breakdown"))
            explain = true;
        else {
            std::fprintf(stderr, "usage: %s [--frames N] [--screenshot PATH] [--only aiming|volley] [--breakdown]\n",
                         argv[0]);
            return 2;
        }
    }
    setenv("QUILLIX_RESOURCES", QUILLIX_BENCH_RESOURCES, 0);
    const std::string data = (std::filesystem::temp_directory_path() / "quillix-frame-bench").string();
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    FileUtils::getInstance()->setWritablePath(data);
    if (!makeContext()) {
        std::fprintf(stderr, "game_frame_bench: no offscreen GLES2 context: %s\n", SDL_GetError());
        return 1;
    }
    Engine::getInstance()->getRenderer()->setEnabled(true);
    double load[3] = {0, 0, 0};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
    std::printf("%d frame pairs each; load average %.2f %.2f %.2f\n", pairs, load[0], load[1], load[2]);
    if (only.empty() || only == "aiming")
        print("aiming", aiming(pairs, screenshot.empty() ? "" : screenshot + ".aiming.png", explain),
              "median <= 1500 us");
    if (only.empty() || only == "volley")
        print("volley", volley(pairs, screenshot, explain), "median <= 16700 us, p95 <= 25000");
    Engine::getInstance()->reset();
    GameManager::getInstance()->resetForTesting();
    std::filesystem::remove_all(data);
    return 0;
}
