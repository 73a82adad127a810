// Hostile atlas plists through SpriteFrameCache::addSpriteFramesWithFile, over a real 64 x 32
// texture: every frame the cache keeps fits in its texture, and removing the file's frames
// leaves the cache as it was.
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <fstream>
#include <pugixml.hpp>

namespace {

std::string atlasPath() { return fuzz::scratchFolder() + "/fuzz.plist"; }

// The names the atlas lists under "frames" (whatever their values), as the cache would read them.
std::vector<std::string> frameNames(const std::string& text) {
    // Text that does not parse gives an empty list. Otherwise the keys of the nested dicts come
    // first, then those of the top dict: a "frames" dict holding "a.png" gives "a.png", then
    // "frames". The list may hold names that are no frames, which the caller skips.
    std::vector<std::string> names;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return names;
    for (pugi::xml_node dict : doc.child("plist").child("dict").children("dict"))
        for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key"))
            names.push_back(key.child_value());
    for (pugi::xml_node key : doc.child("plist").child("dict").children("key"))
        names.push_back(key.child_value());
    return names;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    // 64 x 32 pixels of 4 bytes make 8192 bytes. The picture is written once, and each input
    // replaces only the plist beside it.
    std::vector<std::uint8_t> pixels(64 * 32 * 4, 0x80);
    FUZZ_CHECK(qx::Image::savePng(fuzz::scratchFolder() + "/fuzz.png", pixels.data(), 64, 32));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    { std::ofstream(atlasPath(), std::ios::binary | std::ios::trunc) << text; }
    qx::SpriteFrameCache* cache = qx::SpriteFrameCache::getInstance();
    const bool loaded = cache->addSpriteFramesWithFile(atlasPath());
    FUZZ_CHECK(loaded == cache->isSpriteFramesWithFileLoaded(atlasPath()));
    // The previous input left the cache empty, so any frame found after a refusal came from the
    // refused file.
    if (!loaded) FUZZ_CHECK(cache->getSpriteFrameCount() == 0);
    for (const std::string& name : frameNames(text)) {
        const qx::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (!frame) continue;
        FUZZ_CHECK(frame->getTexture() != nullptr);
        // checkRect returns the reason a rectangle does not fit, so an empty text means that it
        // does.
        FUZZ_CHECK(qx::SpriteFrame::checkRect(frame->getTexture(), frame->getRect(), frame->isRotated(),
                                              frame->getOriginalSize())
                       .empty());
    }
    // Adding the file again must give the same answer, and the one removal below must still take
    // out every frame.
    FUZZ_CHECK(cache->addSpriteFramesWithFile(atlasPath()) == loaded);
    cache->removeSpriteFramesFromFile(atlasPath());
    FUZZ_CHECK(cache->getSpriteFrameCount() == 0);
    // Textures outlive the removal of their frames, so they are dropped too before the pool is
    // drained and the next input starts.
    cache->removeAllSpriteFrames();
    qx::TextureCache::getInstance()->removeAllTextures();
    qx::AutoreleasePool::drain();
    return 0;
}
