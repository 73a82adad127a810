#include "game/flow/privateInfo.h"
#include "_common/PathManager.h"
#include "engine/base/Log.h"
#include "game/flow/GameSettings.h"
#include "game/flow/infoFileCodec.h"

std::string privateInfo::getFilePath() { return PathManager::getInstance()->getConfigPath() + kFileName; }

void privateInfo::load() {
    const std::string text = infoFile::readText(getFilePath(), kFileName);
    if (!text.empty()) resetData(text, false);
}

bool privateInfo::save() {
    const GameSettings& settings = persistedGameSettings();
    return infoFile::write(getFilePath(), [&settings](infoFile::Writer& writer) { settings.writeJsonData(writer); });
}

bool privateInfo::resetData(const std::string& text, bool saveAfter) {
    if (text.empty()) return true;
    rapidjson::Document doc;
    if (!infoFile::parse(text, doc, kFileName)) return false;
    if (!doc.IsObject()) return true;
    const rapidjson::Value::ConstMemberIterator member = doc.FindMember("D");
    if (member == doc.MemberEnd()) return true;
    const rapidjson::Value& value = member->value;
    if (!value.IsNull()) {
        // Taking defaults from a number or a text would wipe every setting.
        if (!value.IsObject()) {
            QX_LOG_ERROR("settings", "%s: \"D\" is not an object; settings unchanged", kFileName);
            return false;
        }
        persistedGameSettings().resetLoadedJsonData(&value);
    }
    if (saveAfter) save();
    return true;
}
