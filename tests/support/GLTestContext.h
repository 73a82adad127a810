#pragma once
// An offscreen GLES 2 context for picture tests (SDL's offscreen video driver on Mesa; RGBA8,
// depth 24, stencil 8), with the engine's renderer switched on, plus helpers that draw a node
// tree for one frame and read the pixels back.
//
// One context per process, made on first use and kept until exit (the renderer is switched
// off first, while the context still exists).
#include "engine/base/Types.h"
#include <cstdint>
#include <string>
#include <vector>

namespace qx {
class Node;
class Renderer;
} // namespace qx

namespace qx::test {

// A read-back frame: RGBA8, rows bottom to top as GL gives them.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // (x, y) in pixels from the bottom-left; {0,0,0,0} outside.
    Color4B at(int x, int y) const;
};

// True when every channel differs by at most tolerance.
bool nearColor(Color4B a, Color4B b, int tolerance = 2);
std::string describe(Color4B c);

class GLTestContext {
public:
    // Largest frame the helpers draw (the surface size).
    static constexpr int kSurfaceSize = 256;

    // The context, made current, or null with the reason in error() (tests fail on null).
    static GLTestContext* get();
    static const std::string& error();

    qx::Renderer& renderer() const;

    // Draws root (visited with the identity transform) into a frame of frameSize pixels with
    // the design area letterboxed into it, and returns the frame. Runs no scheduler/actions.
    Pixels render(Node* root, Size design = Size(64, 64), Size frame = Size(64, 64),
                  Color4F clear = Color4F(0, 0, 0, 1));
    // The lower-left width x height pixels of the current framebuffer.
    Pixels read(int width, int height) const;

private:
    GLTestContext() = default;
    static void shutdown();
    void* _window = nullptr;
    void* _context = nullptr;
};

} // namespace qx::test
