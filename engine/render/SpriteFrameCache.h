#pragma once
// Named sprite frames from plist atlases. Main thread only.
//
// An atlas is an Apple XML property list: a `frames` dictionary of name -> frame, each with
// `frame` "{{x,y},{w,h}}", `offset` "{x,y}", `rotated` (bool), `sourceColorRect`, `sourceSize`
// "{w,h}" (format 2; format 1 without `rotated` is read too), and `metadata` with `format`,
// `textureFileName` and `size`. The texture file is looked up in the plist's folder (when the
// metadata does not name it: the plist's name with .png). The cache keeps the frames (and so
// their textures) until they are removed (removeAllSpriteFrames when resources are dropped).
#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"
#include <string>
#include <unordered_map>
#include <vector>

namespace qx {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads the frames of an atlas (resource name or path); a second call for the same file
    // does nothing. False and one error line when the plist or its texture is missing or
    // malformed (no frame is added then). A frame entry that is malformed or lies outside the
    // texture is skipped with an error line; the others load.
    bool addSpriteFramesWithFile(const std::string& plistName);
    bool isSpriteFramesWithFileLoaded(const std::string& plistName) const;
    // Adds or replaces one frame.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when unknown (no message: callers that need the frame report it).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames that file added (unless replaced since).
    void removeSpriteFramesFromFile(const std::string& plistName);
    void removeAllSpriteFrames();
    std::size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
    struct LoadedFile {
        std::vector<std::string> names;
        const Texture* texture = nullptr; // identifies the frames that are still this file's
    };
    // By full plist path.
    std::unordered_map<std::string, LoadedFile> _loadedFiles;
};

} // namespace qx
