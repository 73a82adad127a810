/*
 * Keeps a map from string keys to referenced textures and hands out raw pointers, so a caller that
 * keeps one past removal needs its own reference. Loading, lookup and removal by key try the
 * string exactly as given, then its resolved path. That order lets keys chosen in addTexture work
 * without naming a file.
 */
#include "engine/render/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace qx {

TextureCache* TextureCache::getInstance() {
    // Never destroyed, like the engine: textures released during static destruction must
    // not find the cache gone.
    static TextureCache* instance = new TextureCache();
    return instance;
}

std::string TextureCache::keyFor(const std::string& nameOrPath) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(nameOrPath);
    return full.empty() ? nameOrPath : full;
}

Texture* TextureCache::addImage(const std::string& nameOrPath) {
    if (nameOrPath.empty()) {
        QX_LOG_ERROR("render", "image with an empty file name");
        return nullptr;
    }
    // An entry under this exact string wins over the file it would resolve to, and a hit skips
    // path resolution.
    if (auto it = _textures.find(nameOrPath); it != _textures.end()) return it->second.get();
    std::string full = FileUtils::getInstance()->fullPathForFilename(nameOrPath);
    if (full.empty()) {
        QX_LOG_ERROR("render", "image not found: '%s'", nameOrPath.c_str());
        return nullptr;
    }
    if (auto it = _textures.find(full); it != _textures.end()) return it->second.get();
    Texture* texture = Texture::createWithFile(full);
    // Failures are not stored, so the next call tries the file again.
    if (!texture) return nullptr;
    _textures[full] = texture;
    return texture;
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    QX_ASSERT(texture != nullptr, "addTexture of null");
    if (!texture || key.empty()) return;
    _textures[key] = texture;
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    if (auto it = _textures.find(key); it != _textures.end()) return it->second.get();
    if (auto it = _textures.find(keyFor(key)); it != _textures.end()) return it->second.get();
    return nullptr;
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // The scan goes on after a match because one texture may be stored under several keys.
        if (it->second.get() == texture)
            it = _textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (_textures.erase(key) == 0) _textures.erase(keyFor(key));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the map's own reference; a raw pointer held elsewhere does not protect
        // the texture.
        if (it->second->referenceCount() == 1)
            it = _textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() { _textures.clear(); }

} // namespace qx
