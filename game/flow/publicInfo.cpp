#include "game/flow/publicInfo.h"
#include "_common/CipherKeys.h"
#include "_common/JsonUtil.h"
#include "_common/PathManager.h"
#include "_common/infoFileCodec.h"
#include "engine/platform/SaveGuard.h"

// Encrypted under the device key: while it exists, a lost installation key is not a first start.
[[maybe_unused]] static const bool kRegisteredAsDeviceKeyed = CipherKeys::addDeviceKeyedFile(publicInfo::kFileName);

std::string publicInfo::getFilePath() { return PathManager::getInstance()->getConfigPath() + kFileName; }

void publicInfo::load() {
    // Under a UID drawn for this run the file cannot decrypt: it is not damaged, only unread
    // (the reason was logged when saving stopped).
    if (CipherKeys::isInstalledUIDForThisRunOnly()) return;
    const std::string path = getFilePath();
    const std::string text = infoFile::readAtStart(path); // a damaged file stops saving
    if (text.empty()) return;
    rapidjson::Document doc;
    std::string why;
    if (!parseJsonSafely(text, doc, &why)) qx::SaveGuard::stopSaving(path, "is not valid JSON (" + why + ")");
}

bool publicInfo::save() {
    return infoFile::write(getFilePath(), [](infoFile::Writer& writer) {
        writer.StartObject();
        writer.EndObject();
    });
}

bool publicInfo::resetData(const std::string& text, bool saveAfter) {
    if (text.empty()) return true;
    rapidjson::Document doc;
    if (!infoFile::parse(text, doc, kFileName)) return false;
    if (saveAfter && doc.IsObject() && doc.HasMember("D")) save();
    return true;
}
