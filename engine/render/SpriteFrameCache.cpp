/*
 * Loads plist atlases into one table of named sprite frames. addSpriteFramesWithFile resolves the
 * path, parses the XML, loads the texture and then turns each entry into a SpriteFrame. Two maps
 * work together: _frames finds a frame by name, while _loadedFiles remembers which names a file
 * added and with which texture, so that the file can be unloaded later without taking frames that
 * replaced its own. Errors that refuse a whole file are found before either map changes.
 */
#include "engine/render/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

namespace qx {

namespace {

// The value element that follows <key>name</key> in a plist <dict>; empty when absent.
pugi::xml_node dictValue(pugi::xml_node dict, const char* name) {
    // Keys and values are siblings in a plist dict, so the search steps from key to key and the
    // match's next sibling is its value. Only direct children are seen, not keys of nested dicts.
    // A null dict has no children, so lookups can be chained without a test in between.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        if (std::strcmp(key.child_value(), name) == 0) return key.next_sibling();
    }
    return {};
}

// Reads exactly `count` numbers out of a string such as "{{1,2},{3,4}}".
bool parseNumbers(const char* text, float* out, int count) {
    int found = 0;
    const char* p = text;
    while (*p) {
        // Any character that may start a number is handed to strtof. If it reads nothing, as for a
        // lone "-", p would not move and the loop would never end, hence the test of end.
        if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            if (end == p) return false;
            // Tested before the write, so out never receives more than count values: a fifth
            // number after "{{1,2},{3,4}}" makes the parse fail.
            if (found == count) return false;
            out[found++] = v;
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
            ++p;
        } else {
            return false;
        }
    }
    // Too few numbers fail as well, so the empty text of a missing element counts as malformed.
    // out may be partly written by then.
    return found == count;
}

// Keeps the slash so that a file name can be appended directly: "atlas/ui.plist" gives "atlas/",
// and a bare name gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    // A dot counts as an extension only after the last slash: "v1.2/ui.plist" and "v1.2/ui" both
    // give "v1.2/ui.png".
    std::string stem =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot) : path;
    return stem + ".png";
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Never destroyed, like the engine: textures released during static destruction must
    // not find the cache gone.
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistName) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistName);
    return !full.empty() && _loadedFiles.count(full) != 0;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(plistName);
    if (full.empty()) {
        QX_LOG_ERROR("render", "sprite atlas not found: '%s'", plistName.c_str());
        return false;
    }
    // The key is the resolved path, so two names that lead to the same file load it once.
    if (_loadedFiles.count(full)) return true;
    std::string text = files->getStringFromFile(full, FileUtils::kMaxTextResourceBytes);
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (text.empty() || !parsed) {
        QX_LOG_ERROR("render", "sprite atlas '%s' is not valid XML: %s", full.c_str(),
                     text.empty() ? "empty file" : parsed.description());
        return false;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = dictValue(root, "frames");
    if (!root || !frames || std::strcmp(frames.name(), "dict") != 0) {
        QX_LOG_ERROR("render", "sprite atlas '%s' has no frames dictionary", full.c_str());
        return false;
    }
    pugi::xml_node metadata = dictValue(root, "metadata");
    int format = 0;
    // A missing format stays 0 and one without text becomes -1; both are refused below.
    if (pugi::xml_node f = dictValue(metadata, "format")) format = f.text().as_int(-1);
    if (format != 1 && format != 2) {
        QX_LOG_ERROR("render", "sprite atlas '%s' has format %d; formats 1 and 2 are supported", full.c_str(), format);
        return false;
    }
    std::string textureName = dictValue(metadata, "textureFileName").child_value();
    std::string texturePath = textureName.empty() ? withPngExtension(full) : folderOf(full) + textureName;
    if (!files->isFileExist(texturePath)) {
        QX_LOG_ERROR("render", "texture '%s' of sprite atlas '%s' not found", texturePath.c_str(), full.c_str());
        return false;
    }
    Texture* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) return false; // the cache said why

    // The record is made only once the texture is there, so a file refused above can be tried
    // again. It is kept even if entries below are skipped.
    LoadedFile& loaded = _loadedFiles[full];
    loaded.texture = texture;
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        std::string name = key.child_value();
        pugi::xml_node entry = key.next_sibling();
        float r[4], o[2] = {0, 0}, s[2];
        bool ok = std::strcmp(entry.name(), "dict") == 0 && parseNumbers(dictValue(entry, "frame").child_value(), r, 4);
        pugi::xml_node offset = dictValue(entry, "offset");
        if (ok && offset) ok = parseNumbers(offset.child_value(), o, 2);
        pugi::xml_node source = dictValue(entry, "sourceSize");
        if (ok) {
            if (source)
                ok = parseNumbers(source.child_value(), s, 2);
            else {
                // Without a sourceSize the frame is taken as untrimmed: the rect's own width and
                // height serve as the original size.
                s[0] = r[2];
                s[1] = r[3];
            }
        }
        if (!ok) {
            QX_LOG_ERROR("render", "sprite atlas '%s': frame '%s' is malformed; skipped", full.c_str(), name.c_str());
            continue;
        }
        // A plist boolean is an empty element such as <true/>, so its value is the element's name,
        // not its text. Format 1 is read as unrotated whatever the entry holds.
        bool rotated = format == 2 && std::strcmp(dictValue(entry, "rotated").name(), "true") == 0;
        const Rect rect(r[0], r[1], r[2], r[3]);
        const Size originalSize(s[0], s[1]);
        // create() makes the same check, but asking first lets the message name the atlas and the
        // frame.
        std::string problem = SpriteFrame::checkRect(texture, rect, rotated, originalSize);
        if (!problem.empty()) {
            QX_LOG_ERROR("render", "sprite atlas '%s': frame '%s' skipped: %s", full.c_str(), name.c_str(),
                         problem.c_str());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, Vec2(o[0], o[1]), originalSize);
        if (!frame) continue;
        // A later frame takes over a name from an earlier one, whichever atlas that came from. The
        // earlier file still lists the name, which is why removal compares textures.
        _frames[name] = frame;
        loaded.names.push_back(name);
    }
    return true;
}

// The name is not recorded under a file. removeSpriteFramesFromFile therefore reaches this frame
// only if the file listed the same name and the frame uses that file's texture.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    QX_ASSERT(frame != nullptr, "addSpriteFrame of null");
    if (!frame || name.empty()) return;
    _frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second.get();
}

// The record in _loadedFiles stays, so adding the same atlas again does not bring the frame back;
// removeSpriteFramesFromFile makes the file loadable again.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { _frames.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistName) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistName);
    auto it = _loadedFiles.find(full);
    // A path that cannot be resolved is empty and never a key, so it ends here as well.
    if (it == _loadedFiles.end()) return;
    // If atlases A and B both define "icon" and B was loaded later, removing A leaves B's frame,
    // whose texture differs. Names already removed one by one are simply not found.
    for (const std::string& name : it->second.names) {
        auto f = _frames.find(name);
        // A frame that another atlas has replaced since stays.
        if (f != _frames.end() && f->second->getTexture() == it->second.texture) _frames.erase(f);
    }
    _loadedFiles.erase(it);
}

void SpriteFrameCache::removeAllSpriteFrames() {
    _frames.clear();
    _loadedFiles.clear();
}

} // namespace qx
