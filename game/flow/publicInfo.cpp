#include "game/flow/publicInfo.h"
#include "_common/PathManager.h"
#include "game/flow/infoFileCodec.h"

std::string publicInfo::getFilePath() { return PathManager::getInstance()->getConfigPath() + kFileName; }

void publicInfo::load() {
    const std::string text = infoFile::readText(getFilePath(), kFileName);
    if (!text.empty()) resetData(text, false);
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
