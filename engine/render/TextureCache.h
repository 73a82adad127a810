#pragma once
// Textures by file, loaded once. Main thread only.
//
// Names are resolved through FileUtils::fullPathForFilename and cached by full path, so a
// relative name and its full path share one texture. The cache holds a reference to every
// texture until it is removed (removeAllTextures when resources are dropped).
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include <cstddef>
#include <string>
#include <unordered_map>

namespace qx {

class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of an image file (resource name or path), decoded on first use.
    // Null and one error line when the file is missing or cannot be decoded.
    Texture* addImage(const std::string& nameOrPath);
    // Stores a texture made in code under a key of the caller's choice (replaces an entry).
    void addTexture(const std::string& key, Texture* texture);
    // Lookup without loading; null when not cached.
    Texture* getTextureForKey(const std::string& nameOrPathOrKey) const;

    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& nameOrPathOrKey);
    // Drops the textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return _textures.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& nameOrPath) const;
    std::unordered_map<std::string, RefPtr<Texture>> _textures;
};

} // namespace qx
