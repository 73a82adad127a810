/*
 * Creates a hidden SDL window with a GLES 2 context on the first call to get(), draws node trees
 * into it and copies the pixels into memory. The outcome of that first call is kept in file-level
 * state, so later callers get the same context or the same failure. A render takes its viewport
 * from a temporary View, passes the tree through the engine's renderer and ends in glReadPixels.
 * Teardown runs from atexit and empties the texture and frame caches before it deletes the
 * context.
 */
#include "tests/support/GLTestContext.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include <GLES2/gl2.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace qx::test {

namespace {
GLTestContext* g_context = nullptr;
std::string g_error;
// Set before the first attempt, so a failure is remembered too: later calls return null at once
// and g_error keeps the first reason.
bool g_tried = false;
// Shutting SDL's video down unloads the GL driver (Mesa, LLVM); the leak checker at exit then
// no longer sees the driver's globals and reports what they point at. Keeping the driver's
// libraries loaded until exit keeps that memory reachable.
int pinGlDriverLibrary(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    // The main program is listed with an empty name, which gives nothing to match or reopen.
    if (!name || !*name) return 0;
    for (const char* part : {"EGL", "GLES", "mesa", "gallium", "_dri", "LLVM"})
        if (std::strstr(name, part)) {
            // RTLD_NOLOAD only finds a library that is already loaded, and RTLD_NODELETE then
            // marks it to stay mapped through any later dlclose().
            dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            break;
        }
    // Zero lets dl_iterate_phdr go on to the next library; another value would end the walk.
    return 0;
}
} // namespace

Color4B Pixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
    // Rows are packed with no gaps: at width 64, pixel (3, 2) starts at byte (2 * 64 + 3) * 4 =
    // 524.
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

bool nearColor(Color4B a, Color4B b, int tolerance) {
    // The limit is inclusive: with tolerance 2, 100 matches 102 but not 103.
    auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

std::string describe(Color4B c) {
    char text[48];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
    return text;
}

const std::string& GLTestContext::error() { return g_error; }

GLTestContext* GLTestContext::get() {
    if (g_tried) return g_context;
    g_tried = true;
    // Respect a driver chosen by the caller (a developer may want to watch on x11).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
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
        SDL_CreateWindow("quillix-test", 0, 0, kSurfaceSize, kSurfaceSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        g_error = std::string("SDL window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
        g_error = std::string("GLES2 context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        return nullptr;
    }
    auto* ctx = new GLTestContext();
    ctx->_window = window;
    ctx->_context = context;
    g_context = ctx;
    // The driver's libraries are loaded by now, since a context exists; an earlier walk could miss
    // them.
    dl_iterate_phdr(pinGlDriverLibrary, nullptr);
    Engine::getInstance()->getRenderer()->setEnabled(true);
    // Registered only after full success, so a failed attempt leaves no teardown to run.
    std::atexit(shutdown);
    return g_context;
}

void GLTestContext::shutdown() {
    if (!g_context) return;
    // GL objects go while the context is there.
    TextureCache::getInstance()->removeAllTextures();
    SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    Engine::getInstance()->getRenderer()->setEnabled(false);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(g_context->_context));
    SDL_DestroyWindow(static_cast<SDL_Window*>(g_context->_window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete g_context;
    g_context = nullptr;
}

qx::Renderer& GLTestContext::renderer() const { return *Engine::getInstance()->getRenderer(); }

Pixels GLTestContext::render(Node* root, Size design, Size frame, Color4F clear) {
    // A View of its own leaves the engine's view as the test set it.
    View view;
    view.setFrameSize(frame);
    view.setDesignResolution(design);
    Renderer& r = renderer();
    r.beginFrame(view.getViewportRect(), frame, design, clear);
    // A null root is allowed and gives a frame with nothing drawn over the clear colour.
    if (root) root->visit(r, AffineTransform::identity());
    r.endFrame();
    return read(static_cast<int>(frame.width), static_cast<int>(frame.height));
}

Pixels GLTestContext::read(int width, int height) const {
    Pixels p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // An RGBA8 row is a multiple of 4 bytes long, so this alignment adds no padding and the data
    // fits width * height * 4 exactly. Setting it here also overrides a value left by other GL
    // code.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
}

} // namespace qx::test
