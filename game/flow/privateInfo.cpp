#include "game/flow/privateInfo.h"
#include "_common/CipherKeys.h"
#include "_common/JsonUtil.h"
#include "_common/PathManager.h"
#include "_common/infoFileCodec.h"
#include "_common/saveQueue.h"
#include "engine/base/Log.h"
#include "engine/platform/SaveGuard.h"
#include "game/flow/GameSettings.h"

namespace {

// Takes the settings from text ({"D": settings}); false when text is not JSON or "D" is
// neither null nor an object, with why in problem. sawD: the document had "D". Strict (the
// file on disk, which the writer always fills): a document without a settings object fails.
bool applySettings(const std::string& text, bool strict, std::string& problem, bool& sawD) {
    sawD = false;
    rapidjson::Document doc;
    std::string why;
    if (!parseJsonSafely(text, doc, &why)) {
        problem = "is not valid JSON (" + why + ")";
        return false;
    }
    const rapidjson::Value* found = nullptr;
    const rapidjson::Document& read = doc;
    if (read.IsObject())
        if (const auto member = read.FindMember("D"); member != read.MemberEnd()) found = &member->value;
    if (strict && (!found || found->IsNull())) {
        problem = "holds no settings object";
        return false;
    }
    if (!found) return true;
    sawD = true;
    const rapidjson::Value& value = *found;
    if (value.IsNull()) return true;
    // Taking defaults from a number or a text would wipe every setting.
    if (!value.IsObject()) {
        problem = "holds a \"D\" that is not an object";
        return false;
    }
    persistedGameSettings().resetLoadedJsonData(&value);
    return true;
}

} // namespace

// Encrypted under the device key: while it exists, a lost installation key is not a first start.
[[maybe_unused]] static const bool kRegisteredAsDeviceKeyed = CipherKeys::addDeviceKeyedFile(privateInfo::kFileName);

std::string privateInfo::getFilePath() { return PathManager::getInstance()->getConfigPath() + kFileName; }

void privateInfo::load() {
    // Under a UID drawn for this run the file cannot decrypt: it is not damaged, only unread
    // (the reason was logged when saving stopped).
    if (CipherKeys::isInstalledUIDForThisRunOnly()) return;
    const std::string path = getFilePath();
    const std::string text = infoFile::readAtStart(path); // a damaged file stops saving
    if (text.empty()) return;
    std::string problem;
    bool sawD = false;
    if (!applySettings(text, true, problem, sawD))
        qx::SaveGuard::stopSaving(path, problem + "; settings left at their defaults");
}

bool privateInfo::save() {
    saveQueue::drain(); // an older queued copy must not land after this one
    const GameSettings& settings = persistedGameSettings();
    return infoFile::write(getFilePath(), [&settings](infoFile::Writer& writer) { settings.writeJsonData(writer); });
}

std::string privateInfo::encode() {
    const GameSettings& settings = persistedGameSettings();
    return infoFile::encode([&settings](infoFile::Writer& writer) { settings.writeJsonData(writer); });
}

namespace {
std::uint64_t g_queuedSaves = 0;
}

bool privateInfo::addSaveTo(qx::AsyncFileWriter::Batch& batch) {
    // Quiet: the reason was logged when saving stopped.
    if (!qx::SaveGuard::isSavingAllowed()) return false;
    std::string content = encode();
    if (content.empty()) return false;
    batch.write(getFilePath(), std::move(content));
    ++g_queuedSaves;
    return true;
}

bool privateInfo::queueSave() {
    qx::AsyncFileWriter::Batch batch;
    if (!addSaveTo(batch)) return false;
    saveQueue::submit(std::move(batch));
    return true;
}

std::uint64_t privateInfo::queuedSaves() { return g_queuedSaves; }

bool privateInfo::resetData(const std::string& text, bool saveAfter) {
    if (text.empty()) return true;
    std::string problem;
    bool sawD = false;
    if (!applySettings(text, false, problem, sawD)) {
        QX_LOG_ERROR("settings", "%s %s; settings unchanged", kFileName, problem.c_str());
        return false;
    }
    if (sawD && saveAfter) save();
    return true;
}
