// The frame that ends a turn: the game played turn after turn (renderer off, a data folder on
// the disk), and for every turn end the longest frame among the three before and after it
// (the turn-end save runs in one of them), against the longest frame of as many frames in
// the middle of the volley before it (from the 20th frame after the release).
//   game_turnend_bench [--turns N] [--contention]
// --contention keeps another thread writing and syncing 4 MB at a time in the same folder,
// as a busy disk would.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/platform/AsyncFileWriter.h"
#include "engine/platform/FileUtils.h"
#include "game/flow/GameManager.h"
#include "game/flow/mainScene.h"
#include "game/gameLayer.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qx;

namespace {

constexpr float kFrame = 1 / 60.f;
constexpr int kAround = 3;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Writes and syncs 4 MB at a time until stopped.
class DiskLoad {
public:
    explicit DiskLoad(const std::string& path) : _path(path) {
        _thread = std::thread([this] {
            const std::vector<char> block(4 << 20, 'x');
            while (!_stop) {
                const int fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0) return;
                if (::write(fd, block.data(), block.size()) < 0) _stop = true;
                ::fsync(fd);
                ::close(fd);
            }
        });
    }
    ~DiskLoad() {
        _stop = true;
        _thread.join();
        std::remove(_path.c_str());
    }

private:
    std::string _path;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

} // namespace

int main(int argc, char** argv) {
    int turns = 60;
    bool contention = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--turns") && i + 1 < argc)
            turns = std::max(5, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--contention"))
            contention = true;
        else {
            std::fprintf(stderr, "usage: %s [--turns N] [--contention]\n", argv[0]);
            return 2;
        }
    }
    setenv("QUILLIX_RESOURCES", QUILLIX_BENCH_RESOURCES, 0);
    // Not a memory file system: the save's fsyncs must reach a disk.
    const std::string data = (std::filesystem::current_path() / "quillix-turnend-bench").string();
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    FileUtils::getInstance()->setWritablePath(data);
    std::unique_ptr<DiskLoad> load;
    if (contention) load = std::make_unique<DiskLoad>(data + "/disk-load.bin");

    seedRandom(7);
    Engine* engine = Engine::getInstance();
    engine->reset();
    View* view = engine->getView();
    view->setFrameSize(Size(640, 1136));
    view->setDesignResolution(Size(640, 1136));
    GameManager* gm = GameManager::getInstance();
    gm->resetForTesting();
    gm->setFirstHelpClose(true); // a player who has seen the tutorial
    engine->runWithScene(mainScene::createScene());
    engine->stepFrame(kFrame);
    gm->startGame(-1, "");

    using Clock = std::chrono::steady_clock;
    std::vector<double> frames;        // microseconds, every frame
    std::vector<std::size_t> turnEnds; // index of the frame in which a turn ended
    std::vector<std::size_t> volleys;  // the frame 20 frames after a release
    auto frame = [&] {
        const std::uint64_t phases = GameManager::getInstance()->getGameLayer()
                                         ? GameManager::getInstance()->getGameLayer()->getAimingPhases()
                                         : 0;
        const auto t0 = Clock::now();
        engine->stepFrame(kFrame);
        frames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (GameManager::getInstance()->getGameLayer() &&
            GameManager::getInstance()->getGameLayer()->getAimingPhases() > phases)
            turnEnds.push_back(frames.size() - 1);
    };
    float angle = 100;
    int played = 0;
    while (played < turns) {
        for (int i = 0;
             i < 60 * 60 &&
             !(GameManager::getInstance()->getGameLayer() && GameManager::getInstance()->getGameLayer()->isAiming()) &&
             gm->getCurScene() != SCENE_GAMEOVER;
             ++i)
            frame();
        if (gm->getCurScene() == SCENE_GAMEOVER) {
            gm->gameRestart();
            frame();
            continue;
        }
        if (!GameManager::getInstance()->getGameLayer() || !GameManager::getInstance()->getGameLayer()->isAiming()) {
            std::fprintf(stderr, "game_turnend_bench: the game never came back to aiming\n");
            return 1;
        }
        const Vec2 L = GameManager::getInstance()->getGameLayer()->getLaunchPoint();
        const float a = angle * 3.14159265f / 180;
        engine->queueTouchBegan(1, view->designToWindow(L + Vec2(0, -200)));
        frame();
        engine->queueTouchMoved(1, view->designToWindow(L + Vec2(std::sin(a), std::cos(a)) * 200));
        frame();
        engine->queueTouchEnded(1, view->designToWindow(L + Vec2(std::sin(a), std::cos(a)) * 200));
        frame();
        volleys.push_back(frames.size() + 20);
        angle = angle >= 255 ? 100 : angle + 7;
        ++played;
    }
    // What a background writer still has queued belongs to the run too.
    const auto d0 = Clock::now();
    AsyncFileWriter::getInstance()->drain();
    const double drainUs = std::chrono::duration<double, std::micro>(Clock::now() - d0).count();

    auto longestAround = [&](const std::vector<std::size_t>& centres, std::size_t notAfter) {
        std::vector<double> out;
        for (std::size_t c : centres) {
            if (c + kAround >= notAfter) continue;
            double m = 0;
            for (std::size_t i = c >= kAround ? c - kAround : 0; i <= c + kAround; ++i)
                m = std::max(m, frames[i]);
            out.push_back(m);
        }
        return out;
    };
    const std::vector<double> longest = longestAround(turnEnds, frames.size());
    // A volley's middle only where it came before its turn end.
    std::vector<std::size_t> midVolley;
    for (std::size_t v : volleys) {
        const auto end = std::upper_bound(turnEnds.begin(), turnEnds.end(), v);
        if (end != turnEnds.end() && v + kAround < *end) midVolley.push_back(v);
    }
    const double median = percentile(longestAround(midVolley, frames.size()), 0.5);
    std::printf("%d turns, %zu turn ends, %zu frames%s\n", played, turnEnds.size(), frames.size(),
                contention ? ", with another writer syncing 4 MB at a time" : "");
    std::printf("longest frame around a turn end: median %7.0f us  p95 %7.0f  max %7.0f | mid-volley %5.0f us | "
                "ratio %.1f | aim median <= 2000 us\n",
                percentile(longest, 0.5), percentile(longest, 0.95), percentile(longest, 1), median,
                median > 0 ? percentile(longest, 0.5) / median : 0);
    std::printf("background writer drained at the end in %.0f us\n", drainUs);
    load.reset();
    engine->reset();
    gm->resetForTesting();
    std::filesystem::remove_all(data);
    return 0;
}
