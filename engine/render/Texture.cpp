/*
 * Builds textures from raw pixels or encoded image files and keeps their GL object in step with
 * the filter setting. Each factory creates an object, runs one of the two init methods and returns
 * null if that fails. Pixels go through initWithPixels, which premultiplies them if asked and
 * uploads them; with GL inactive, just the size is stored. _name stays 0 unless an upload
 * succeeded, and the destructor and setLinearFilter rely on that before they touch GL.
 */
#include "engine/render/Texture.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/Renderer.h"
#include <GLES2/gl2.h>
#include <climits>
#include <stb_image.h>
#include <vector>

namespace qx {

namespace {

// Logs the reason itself, so callers just return false.
bool validSize(int width, int height) {
    if (width > 0 && height > 0 && width <= Texture::kMaxSize && height <= Texture::kMaxSize) return true;
    QX_LOG_ERROR("render", "invalid texture size %dx%d (1..%d)", width, height, Texture::kMaxSize);
    return false;
}

} // namespace

// The true flag asks initWithPixels to multiply colour by alpha in a copy; the caller's buffer is
// not changed.
Texture* Texture::createWithRGBA(const std::uint8_t* rgba, int width, int height) {
    auto* t = new Texture();
    if (!t->initWithPixels(rgba, width, height, true)) {
        t->release();
        return nullptr;
    }
    t->autorelease();
    return t;
}

// The false flag sends the caller's pixels to GL as they are. Straight-alpha data passed here
// would keep its full colour in transparent areas.
Texture* Texture::createWithPremultipliedRGBA(const std::uint8_t* rgba, int width, int height) {
    auto* t = new Texture();
    if (!t->initWithPixels(rgba, width, height, false)) {
        t->release();
        return nullptr;
    }
    t->autorelease();
    return t;
}

// Checks run from cheap to costly: existence, length, encoded data, header size, then the full
// decode. Each failure logs its own message and returns null.
Texture* Texture::createWithFile(const std::string& fullPath) {
    FileUtils* files = FileUtils::getInstance();
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        QX_LOG_ERROR("render", "image file not found: '%s'", fullPath.c_str());
        return nullptr;
    }
    std::vector<unsigned char> data = files->getDataFromFile(fullPath);
    // stb_image takes the length as an int, so a larger file can't be passed to it.
    if (data.empty() || data.size() > static_cast<std::size_t>(INT_MAX)) {
        QX_LOG_ERROR("render", "cannot read image '%s'", fullPath.c_str());
        return nullptr;
    }
    if (const std::string problem = Image::encodedDataProblem(data.data(), data.size()); !problem.empty()) {
        QX_LOG_ERROR("render", "cannot decode image '%s': %s", fullPath.c_str(), problem.c_str());
        return nullptr;
    }
    const int length = static_cast<int>(data.size());
    // The header first: its size is checked before anything is allocated for the pixels.
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data.data(), length, &w, &h, &comp)) {
        QX_LOG_ERROR("render", "cannot decode image '%s': %s", fullPath.c_str(), stbi_failure_reason());
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > kMaxSize || h > kMaxSize) {
        QX_LOG_ERROR("render", "image '%s' is %dx%d: over the texture limit of %d", fullPath.c_str(), w, h, kMaxSize);
        return nullptr;
    }
    auto* t = new Texture();
    bool ok = false;
    if (!Renderer::isGLActive()) {
        ok = t->initWithSizeOnly(w, h); // no GL: the size is all a texture keeps
    } else {
        // The final 4 forces RGBA output whatever the file holds, which is the layout
        // initWithPixels reads; comp still receives the file's own channel count.
        stbi_uc* pixels = stbi_load_from_memory(data.data(), length, &w, &h, &comp, 4);
        if (pixels) {
            ok = t->initWithPixels(pixels, w, h, true);
            // Can be freed at once, since initWithPixels keeps no pointer to the pixels.
            stbi_image_free(pixels);
        } else {
            QX_LOG_ERROR("render", "cannot decode image '%s': %s", fullPath.c_str(), stbi_failure_reason());
        }
    }
    if (!ok) {
        t->release();
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool Texture::initWithSizeOnly(int width, int height) {
    if (!validSize(width, height)) return false;
    _width = width;
    _height = height;
    return true;
}

bool Texture::initWithPixels(const std::uint8_t* rgba, int width, int height, bool premultiply) {
    if (!validSize(width, height)) return false;
    if (!rgba) {
        QX_LOG_ERROR("render", "texture of %dx%d without pixels", width, height);
        return false;
    }
    _width = width;
    _height = height;
    // With GL inactive this counts as success: the size is set and _name stays 0.
    if (!Renderer::isGLActive()) return true;

    const std::uint8_t* upload = rgba;
    // Declared outside the if because upload may point into it until glTexImage2D has copied the
    // data.
    std::vector<std::uint8_t> converted;
    if (premultiply) {
        const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        converted.resize(n);
        for (std::size_t i = 0; i < n; i += 4) {
            unsigned a = rgba[i + 3];
            // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives 25727 / 255 =
            // 100. Alpha 255 leaves the colour unchanged and alpha 0 makes it 0.
            converted[i + 0] = static_cast<std::uint8_t>((rgba[i + 0] * a + 127) / 255);
            converted[i + 1] = static_cast<std::uint8_t>((rgba[i + 1] * a + 127) / 255);
            converted[i + 2] = static_cast<std::uint8_t>((rgba[i + 2] * a + 127) / 255);
            converted[i + 3] = static_cast<std::uint8_t>(a);
        }
        upload = converted.data();
    }
    Renderer::glStateChanged(this);
    // Errors left by others must not be taken for ours (bounded: a lost context repeats them).
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glGenTextures(1, &_name);
    glBindTexture(GL_TEXTURE_2D, _name);
    // An RGBA row is always a multiple of 4 bytes, so this alignment adds no padding at any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Must be set: GL's default minification filter expects mipmaps, and a texture without them
    // would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _linear ? GL_LINEAR : GL_NEAREST);
    // Non-power-of-two textures in ES 2 need clamping (and no mipmaps).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, upload);
    // Covers every GL call since the loop above emptied the error queue, not just the upload.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        QX_LOG_ERROR("render", "texture upload of %dx%d failed (GL error 0x%x)", width, height, unsigned(error));
        glDeleteTextures(1, &_name);
        // Back to 0 so that the destructor doesn't delete the same name again.
        _name = 0;
        return false;
    }
    return true;
}

Texture::~Texture() {
    // Without an active GL there is nothing to call, so the name is simply dropped.
    if (_name && Renderer::isGLActive()) {
        Renderer::glStateChanged(this);
        glDeleteTextures(1, &_name);
    }
}

void Texture::setLinearFilter(bool linear) {
    if (linear == _linear) return;
    _linear = linear;
    // With no GL object, only the flag changes.
    if (!_name || !Renderer::isGLActive()) return;
    Renderer::glStateChanged(this);
    glBindTexture(GL_TEXTURE_2D, _name);
    // Filter settings belong to the texture object, so they persist through later binds and
    // needn't be repeated when drawing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
}

} // namespace qx
