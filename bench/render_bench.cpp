// The engine's renderer against hand-written GL drawing the same picture, in the same run, on
// an offscreen GLES2 context (SDL's offscreen driver; llvmpipe here).
//
// The picture: 2,000 sprites of 32 x 32 points from one 256 x 256 atlas (64 frames), spread
// over the 640 x 1136 design area, some rotated and scaled. One iteration is one frame, waited
// for with glFinish so that the rasteriser's work is in both sides.
//  - BM_EngineFrame: Engine::stepFrame with the sprites in the running scene (scene traversal,
//    transforms, batching, buffer upload, draw calls).
//  - BM_HandWrittenFrame: the same vertices computed once; per frame one VBO upload and one
//    glDrawElements with the engine's own shader, texture and blend state.
// At the end: draw calls per frame, the per-frame ratio engine / hand-written of the medians,
// the same from frames run in alternation (robust against load changing during the run), and a
// check that both sides drew the same picture (aim: at most 4 draw calls, ratio at most 2).
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include <GLES2/gl2.h>
#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace qx;

namespace {

constexpr int kWidth = 640, kHeight = 1136, kSprites = 2000, kAtlas = 256, kCell = 32;

struct Context {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
};

bool makeContext(Context& c) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    c.window = SDL_CreateWindow("render_bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!c.window) return false;
    c.gl = SDL_GL_CreateContext(c.window);
    return c.gl && SDL_GL_MakeCurrent(c.window, c.gl) == 0;
}

// Deterministic placement (a small LCG, so both sides get the same numbers).
struct Lcg {
    std::uint32_t s = 12345;
    float next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
};

struct SpriteSpec {
    int frame;
    Vec2 position;
    float rotation, scale;
    Color3B color;
};

std::vector<SpriteSpec> specs() {
    std::vector<SpriteSpec> out;
    Lcg rng;
    for (int i = 0; i < kSprites; ++i) {
        SpriteSpec s;
        s.frame = int(rng.next() * 64) % 64;
        s.position = {rng.next() * kWidth, rng.next() * kHeight};
        s.rotation = i % 4 == 0 ? rng.next() * 360.f : 0.f;
        s.scale = i % 3 == 0 ? 0.75f + rng.next() * 0.5f : 1.f;
        s.color = Color3B(std::uint8_t(128 + i % 128), 255, std::uint8_t(255 - i % 100));
        out.push_back(s);
    }
    return out;
}

struct World {
    Context context;
    RefPtr<Texture> atlas;
    std::vector<RefPtr<SpriteFrame>> frames;
    RefPtr<Scene> scene;
    bool ok = false;
};

World& world() {
    static World* w = [] {
        auto* w = new World();
        if (!makeContext(w->context)) {
            std::fprintf(stderr, "render_bench: no offscreen GLES2 context: %s\n", SDL_GetError());
            return w;
        }
        Engine* engine = Engine::getInstance();
        engine->getRenderer()->setEnabled(true);
        engine->getView()->setFrameSize(Size(kWidth, kHeight));
        engine->getView()->setDesignResolution(Size(kWidth, kHeight));
        // 8 x 8 frames of 32 x 32: a disc in a colour of its own on a transparent ground.
        std::vector<std::uint8_t> pixels(kAtlas * kAtlas * 4);
        for (int y = 0; y < kAtlas; ++y) {
            for (int x = 0; x < kAtlas; ++x) {
                int cell = (y / kCell) * 8 + x / kCell;
                float dx = float(x % kCell) - 15.5f, dy = float(y % kCell) - 15.5f;
                bool inside = dx * dx + dy * dy < 15.f * 15.f;
                std::uint8_t* p = &pixels[std::size_t(y * kAtlas + x) * 4];
                p[0] = std::uint8_t(cell * 4);
                p[1] = std::uint8_t(255 - cell * 3);
                p[2] = std::uint8_t(cell * 37);
                p[3] = inside ? 255 : 0;
            }
        }
        w->atlas = Texture::createWithRGBA(pixels.data(), kAtlas, kAtlas);
        for (int i = 0; i < 64; ++i) {
            SpriteFrame* f =
                SpriteFrame::create(w->atlas.get(), Rect(float(i % 8 * kCell), float(i / 8 * kCell), kCell, kCell));
            w->frames.push_back(f);
            SpriteFrameCache::getInstance()->addSpriteFrame(f, "disc_" + std::to_string(i));
        }
        w->scene = Scene::create();
        for (const SpriteSpec& s : specs()) {
            Sprite* sprite = Sprite::createWithSpriteFrameName("disc_" + std::to_string(s.frame));
            sprite->setPosition(s.position);
            sprite->setRotation(s.rotation);
            sprite->setScale(s.scale);
            sprite->setColor(s.color);
            w->scene->addChild(sprite);
        }
        engine->runWithScene(w->scene.get());
        engine->stepFrame(1 / 60.f);
        AutoreleasePool::drain();
        w->ok = true;
        return w;
    }();
    return *w;
}

void BM_EngineFrame(benchmark::State& state) {
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine* engine = Engine::getInstance();
    for (auto _ : state) {
        engine->stepFrame(1 / 60.f);
        glFinish();
    }
    state.counters["draw_calls"] = double(engine->getRenderer()->getDrawCalls());
}

// The baseline: precomputed vertices, one upload and one draw per frame.
class HandWritten {
public:
    explicit HandWritten(Texture* atlas) : _atlas(atlas) {
        // The same quads, transformed once on the CPU (the engine does this every frame).
        _vertices.reserve(kSprites * 4);
        _indices.reserve(kSprites * 6);
        for (const SpriteSpec& s : specs()) {
            const float half = kCell * 0.5f * s.scale;
            const float rad = degreesToRadians(s.rotation);
            const float cs = std::cos(rad), sn = std::sin(rad);
            const int fx = s.frame % 8 * kCell, fy = s.frame / 8 * kCell;
            const float u0 = float(fx) / kAtlas, u1 = float(fx + kCell) / kAtlas;
            const float vTop = float(fy) / kAtlas, vBottom = float(fy + kCell) / kAtlas;
            const Vec2 local[4] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
            const Tex2F uv[4] = {{u0, vBottom}, {u1, vBottom}, {u0, vTop}, {u1, vTop}};
            const Color4B color = premultiplied(s.color, 255);
            const auto base = std::uint16_t(_vertices.size());
            for (int k = 0; k < 4; ++k) {
                // Clockwise rotation, as the engine's nodes rotate.
                Vec2 p{local[k].x * cs + local[k].y * sn, -local[k].x * sn + local[k].y * cs};
                _vertices.push_back({s.position + p, color, uv[k]});
            }
            for (int k : {0, 1, 2, 2, 1, 3})
                _indices.push_back(std::uint16_t(base + k));
        }
        glGenBuffers(2, _buffers);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_indices.size() * 2), _indices.data(), GL_STATIC_DRAW);
    }
    ~HandWritten() {
        glDeleteBuffers(2, _buffers);
        // The engine's cached bindings no longer hold.
        Renderer::glStateChanged(nullptr);
    }
    void drawFrame() {
        ShaderProgram* program = Engine::getInstance()->getRenderer()->getDefaultProgram();
        const float mvp[16] = {2.f / kWidth, 0, 0, 0, 0, 2.f / kHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(program->getName());
        glUniformMatrix4fv(program->getMvpLocation(), 1, GL_FALSE, mvp);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _atlas->getName());
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_vertices.size() * sizeof(Vertex)), _vertices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, texCoord)));
        glDrawElements(GL_TRIANGLES, GLsizei(_indices.size()), GL_UNSIGNED_SHORT, nullptr);
    }

private:
    Texture* _atlas;
    std::vector<Vertex> _vertices;
    std::vector<std::uint16_t> _indices;
    GLuint _buffers[2] = {0, 0};
};

void BM_HandWrittenFrame(benchmark::State& state) {
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    HandWritten baseline(w.atlas.get());
    for (auto _ : state) {
        baseline.drawFrame();
        glFinish();
    }
    state.counters["draw_calls"] = 1;
}

struct Paired {
    double engineUs = 0, handUs = 0, ratio = 0;
};

// The machine may be shared: load that changes between the two benchmarks above skews their
// ratio. Here the two sides alternate frame by frame (the first of each pair alternating too),
// and the medians of the frame times and of the per-pair ratios are taken.
Paired pairedFrames(int pairs) {
    Paired out;
    World& w = world();
    if (!w.ok) return out;
    Engine* engine = Engine::getInstance();
    HandWritten baseline(w.atlas.get());
    std::vector<double> e, h, r;
    auto timeUs = [](auto&& frame) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        glFinish();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    };
    auto engineFrame = [&] { engine->stepFrame(1 / 60.f); };
    auto handFrame = [&] { baseline.drawFrame(); };
    for (int i = 0; i < pairs + 10; ++i) {
        double te, th;
        if (i % 2) {
            te = timeUs(engineFrame);
            th = timeUs(handFrame);
        } else {
            th = timeUs(handFrame);
            te = timeUs(engineFrame);
        }
        if (i < 10) continue; // warm-up
        e.push_back(te);
        h.push_back(th);
        r.push_back(te / th);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    out.engineUs = median(e);
    out.handUs = median(h);
    out.ratio = median(r);
    return out;
}

std::vector<std::uint8_t> readFrame() {
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Both sides must draw the same picture, or the comparison means nothing.
std::size_t differingPixels() {
    World& w = world();
    if (!w.ok) return 0;
    Engine::getInstance()->stepFrame(1 / 60.f);
    std::vector<std::uint8_t> engine = readFrame();
    std::vector<std::uint8_t> hand;
    {
        HandWritten baseline(w.atlas.get());
        baseline.drawFrame();
        hand = readFrame();
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i < engine.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c)
            if (std::abs(int(engine[i + c]) - int(hand[i + c])) > 1) {
                ++differing;
                break;
            }
    return differing;
}

// Keeps the median of each benchmark (and its draw calls) for the summary.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;    // microseconds per frame (wall clock)
    std::map<std::string, double> cpuMedians; // microseconds per frame on the main thread
    std::map<std::string, double> drawCalls;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
                cpuMedians[r.run_name.function_name] = r.GetAdjustedCPUTime();
                auto it = r.counters.find("draw_calls");
                if (it != r.counters.end()) drawCalls[r.run_name.function_name] = it->second;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&);
    };
    for (const Entry& b : {Entry{"BM_HandWrittenFrame", BM_HandWrittenFrame}, Entry{"BM_EngineFrame", BM_EngineFrame}})
        benchmark::RegisterBenchmark(b.name, b.fn)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto e = reporter.medians.find("BM_EngineFrame"), h = reporter.medians.find("BM_HandWrittenFrame");
    if (e != reporter.medians.end() && h != reporter.medians.end() && h->second > 0) {
        std::printf("\n%d sprites, one atlas, per-frame medians (aim: <= 4 draw calls, ratio <= 2):\n", kSprites);
        std::printf("engine %8.1f us/frame, %g draw calls   hand-written %8.1f us/frame, 1 draw call   ratio %.2f\n",
                    e->second, reporter.drawCalls["BM_EngineFrame"], h->second, e->second / h->second);
        const double ce = reporter.cpuMedians["BM_EngineFrame"], ch = reporter.cpuMedians["BM_HandWrittenFrame"];
        if (ch > 0)
            std::printf("main-thread CPU: engine %8.1f us/frame   hand-written %8.1f us/frame   ratio %.2f\n", ce, ch,
                        ce / ch);
        const Paired paired = pairedFrames(300);
        std::printf("paired, frame by frame: engine %8.1f us/frame   hand-written %8.1f us/frame   ratio %.2f\n",
                    paired.engineUs, paired.handUs, paired.ratio);
        std::printf("pixels that differ between the two pictures: %zu of %d\n", differingPixels(), kWidth * kHeight);
    }
    benchmark::Shutdown();
    return 0;
}
