#include "platform/desktop/EssentialContent.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/BMFont.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace qx::desktop {

namespace {

constexpr const char* kFont = "fonts/PT_Caption.fnt";
constexpr const char* kAtlas = "image/game_img.plist";
// The game writes its numbers in the bitmap font.
constexpr const char* kFontMustHave = "0123456789";

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Error lines of the loaders are collected as the reason of a failed check; other lines go
// where they would have gone.
class LoaderErrors {
public:
    LoaderErrors() {
        _previous = setLogSink([this](LogLevel level, const std::string& subsystem, const std::string& message) {
            if (level == LogLevel::Error) {
                _errors.push_back(message);
            } else if (_previous) {
                _previous(level, subsystem, message);
            } else {
                // The sink runs under the log's lock: write the line as the log itself would.
                std::fprintf(stderr, "[%s] %s%s\n", subsystem.c_str(), level == LogLevel::Warning ? "warning: " : "",
                             message.c_str());
            }
        });
    }
    ~LoaderErrors() { setLogSink(std::move(_previous)); }
    LoaderErrors(const LoaderErrors&) = delete;
    LoaderErrors& operator=(const LoaderErrors&) = delete;

    bool any() const { return !_errors.empty(); }
    // The loaders' first line, which names the file they could not use, or fallback.
    std::string reason(const std::string& fallback) const {
        if (_errors.empty()) return fallback;
        std::string all = _errors.front();
        if (_errors.size() > 1) all += " (and " + std::to_string(_errors.size() - 1) + " more errors)";
        return all;
    }

private:
    LogSink _previous;
    std::vector<std::string> _errors;
};

// The full path of a resource that exists as a regular file. stat, not open: opening a FIFO
// waits for a writer that never comes.
bool locate(const char* name, const char* what, std::string& full, std::string& error) {
    FileUtils* files = FileUtils::getInstance();
    full = files->fullPathForFilename(name);
    if (full.empty()) {
        error = std::string("the game's ") + what + " " + quoted(files->getResourceRoot() + "/" + name) + " is missing";
        return false;
    }
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0) {
        error = std::string("the game's ") + what + " " + quoted(full) + " cannot be read: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::string("the game's ") + what + " " + quoted(full) + " is not a regular file";
        return false;
    }
    return true;
}

bool checkFont(std::string& error) {
    std::string fnt;
    if (!locate(kFont, "bitmap font", fnt, error)) return false;
    LoaderErrors log;
    BMFont* font = BMFont::load(fnt);
    if (!font || log.any()) {
        error = "the game's bitmap font " + quoted(fnt) + " cannot be used: " + log.reason("it did not load");
        return false;
    }
    for (const char* c = kFontMustHave; *c; ++c) {
        if (!font->getGlyph(char32_t(*c))) {
            error = "the game's bitmap font " + quoted(fnt) + " has no glyph for '" + std::string(1, *c) + "'";
            return false;
        }
    }
    // BMFont::load saw that the page is a regular file; the texture loader reads it.
    if (!TextureCache::getInstance()->addImage(font->getPagePath()) || log.any()) {
        error = "the page image " + quoted(font->getPagePath()) +
                " of the game's bitmap font cannot be used: " + log.reason("it did not load");
        return false;
    }
    return true;
}

bool checkAtlas(std::string& error) {
    std::string plist;
    if (!locate(kAtlas, "sprite atlas", plist, error)) return false;
    LoaderErrors log;
    // The loader checks that the texture is a regular file before it reads it.
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist) || log.any()) {
        error = "the game's sprite atlas " + quoted(plist) + " cannot be used: " + log.reason("it did not load");
        return false;
    }
    return true;
}

} // namespace

bool checkEssentialContent(std::string& error) { return checkFont(error) && checkAtlas(error); }

} // namespace qx::desktop
