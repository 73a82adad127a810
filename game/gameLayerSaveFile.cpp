// gameLayer: the in-game save file (the contract is in gameLayer.h).
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "_common/JsonUtil.h"
#include "_common/PathManager.h"
#include "_common/TimeUtil.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SafeFileWriter.h"
#include "game/flow/GameManager.h"
#include "game/gameLayer.h"
#include "game/spBlockBase.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

using namespace qx;
namespace fs = std::filesystem;

namespace {
// Turns the running game into an encrypted file and back. Saving goes through makeSaveGameText,
// AESEncrypt and SafeFileWriter under a name that freeGameFileName finds unused; loading walks the
// same path backwards and touches the field's members after the last check that can fail.
// GameManager holds the names in use, and both the choice of a new name and the removal of old
// files ask it through isNamed. A new file becomes the current game once resetCurGameSaveData has
// handed its name to GameManager, so removeUnnamedGameFiles must run after that, or the fresh file
// counts as unnamed.
constexpr const char* kLog = "game";
// Names tried after the plain one before giving up on uniqueness.
constexpr int kMaxNameSuffix = 999;

// Looks at the current game, the continuable game and the save point slots. Another record that
// names a game file must be added here too: a name this misses can be deleted by
// removeUnnamedGameFiles.
bool isNamed(const GameManager& gm, const std::string& name) {
    if (name == gm.getCurGameDataFileName() || name == gm.getContinueGameDataFileName()) return true;
    for (int i = 0; i < GameSettings::kSavePointCount; ++i)
        if (gm.getSavePoint(i).gameDataFileName == name) return true;
    return false;
}

// A recorded name counts as taken even when its file is gone, and a file on disk even when no
// record names it. lstat looks at the entry itself, so a link whose target is missing also blocks
// the name.
bool nameTaken(const GameManager& gm, const std::string& name) {
    struct stat info {};
    return isNamed(gm, name) || ::lstat(gm.getGameDataFullPath(name).c_str(), &info) == 0;
}

// "YYYYMMDDhhmmss.dat" or "YYYYMMDDhhmmss_<n>.dat": the names of freeGameFileName("").
bool isCurrentGameFileName(const std::string& name) {
    constexpr std::size_t kStamp = 14;
    // 14 digits and ".dat" make 18 characters, the shortest name accepted. This also guarantees
    // that the stem holds a whole stamp for the substr below.
    if (name.size() < kStamp + 4 || !name.ends_with(".dat")) return false;
    const std::string_view stem(name.data(), name.size() - 4);
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A save point's "p_" fails here at its first letter, which keeps save points out of the
    // removal.
    if (!digits(stem.substr(0, kStamp))) return false;
    if (stem.size() == kStamp) return true;
    // For a stem ending in "_12", stem[14] is the underscore and "12" passes; a bare "_" fails
    // because digits refuses an empty text.
    return stem[kStamp] == '_' && digits(stem.substr(kStamp + 1));
}

// Two saves within one second would otherwise share a name, and the later would silently
// change the moment an earlier record (a save point) names.
std::string freeGameFileName(const GameManager& gm, const std::string& prefix) {
    const std::string stamp = __getCurDataTimeStr();
    std::string name = prefix + stamp + ".dat";
    // The test comes before the new name is built: with the plain name and "_1" taken, n = 1 gives
    // "_1", n = 2 gives "_2", and the loop ends because "_2" is free. The stamp is read once, so
    // the candidates differ in the suffix alone.
    for (int n = 1; n <= kMaxNameSuffix && nameTaken(gm, name); ++n)
        name = prefix + stamp + "_" + std::to_string(n) + ".dat";
    return name;
}

// Limits what a damaged or edited file can put into a counter: -5 becomes 0 and 2000000 becomes
// 1000000.
std::int32_t savedCount(const rapidjson::Value& d, const char* name) {
    return std::clamp(getJsonInt32Value(d, name, 0), 0, gameLayer::kMaxSavedCount);
}
}

std::string gameLayer::makeSaveGameText() const {
    rapidjson::StringBuffer buffer;
    spBlockBase::JsonWriter writer(buffer);
    writer.SetIndent(' ', 0);
    writer.StartObject();
    writer.Key("D");
    writer.StartObject();
    auto int64 = [&writer](const char* key, std::uint64_t value) {
        writer.Key(key);
        writer.Int64(std::int64_t(value));
    };
    auto int32 = [&writer](const char* key, int value) {
        writer.Key(key);
        writer.Int(value);
    };
    int64("TopScore", _gameRecord.score);
    int64("PerfectCnt", _gameRecord.perfect);
    int64("BombChanceCnt", _bombChances);
    int64("GameLine", _gameRecord.step);
    int64("BlockCount", _blocksMade);
    int32("MakeBox", _pendingBoxes);
    int32("MakeTriangle", _pendingTriangles);
    int32("MakeNewBall", _pendingMoreBalls);
    int32("MakeDiamond", _pendingDiamonds);
    int32("MakeBomb", _pendingBombs);
    int32("BallCount", _gameRecord.ballCnt);
    int32("NewBombNum", _bombsMade);
    int32("PerfectContinue", _perfectStreak);
    // The blocks go into the "D" object, so this call has to come before the first EndObject.
    spBlockBase::writeJsonData(writer);
    writer.EndObject();
    writer.EndObject();
    QX_ASSERT(writer.IsComplete(), "the save document is incomplete");
    return zipJson(buffer, false);
}

std::string gameLayer::saveGameData(const std::string& prefix) {
    GameManager* gm = GameManager::getInstance();
    const std::string name = freeGameFileName(*gm, prefix);
    const std::string path = gm->getGameDataFullPath(name);
    const std::string cipher = AESEncrypt(makeSaveGameText(), CipherKeys::getAppEncKey());
    if (path.empty() || cipher.empty()) {
        QX_LOG_ERROR(kLog, "game not saved (no file name or no cipher text); the previous save stays");
        return "";
    }
    // The loader does not strip the line end, so AESDecrypt receives it together with the hex
    // text.
    const std::string content = cipher + "\n";
    const SafeFileWriter::Result written = SafeFileWriter::write(path, content.data(), content.size());
    if (!written) {
        // Only a failed folder fsync leaves the new file in place; nobody will name it.
        if (written.step == SafeFileWriter::Step::SyncFolder) std::remove(path.c_str());
        QX_LOG_ERROR(kLog, "game not saved, the previous save stays: %s", written.message.c_str());
        return "";
    }
    return name;
}

bool gameLayer::loadSavedGameData(const std::string& path) {
    if (path.empty()) return false;
    struct stat info {};
    // stat follows links, so a link to a regular file is accepted while a folder is refused.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        QX_LOG_ERROR(kLog, "no saved game at '%s'; a new game starts", path.c_str());
        return false;
    }
    // The size is checked before the file is read, so an oversized file is not loaded into memory.
    // A file of exactly 4194304 bytes still passes.
    if (info.st_size == 0 || info.st_size > kMaxSaveFileBytes) {
        QX_LOG_ERROR(kLog, "saved game '%s' is %s; a new game starts", path.c_str(),
                     info.st_size == 0 ? "empty" : "too large");
        return false;
    }
    const std::vector<unsigned char> data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.empty()) return false; // the file utility said why
    rapidjson::Document doc;
    std::string why;
    if (!parseJsonSafely(AESDecrypt(data, CipherKeys::getAppEncKey()), doc, &why)) {
        QX_LOG_ERROR(kLog, "saved game '%s' is unreadable (%s); a new game starts", path.c_str(), why.c_str());
        return false;
    }
    const rapidjson::Value* d = nullptr;
    // rapidjson allows FindMember on objects alone, so an array or a bare number at the top must
    // be stopped first.
    if (doc.IsObject()) {
        const auto member = doc.FindMember("D");
        if (member != doc.MemberEnd()) d = &member->value;
    }
    if (!d || !d->IsObject()) {
        QX_LOG_ERROR(kLog, "saved game '%s' holds no game; a new game starts", path.c_str());
        return false;
    }
    // No step from here on returns false, which is what keeps the field unchanged on failure. Put
    // a new check above this line.
    _gameRecord.score = getJsonUint64Value(*d, "TopScore", 0);
    _gameRecord.perfect = getJsonUint64Value(*d, "PerfectCnt", 0);
    _bombChances = getJsonUint64Value(*d, "BombChanceCnt", 0);
    _gameRecord.step = getJsonUint64Value(*d, "GameLine", 0);
    _blocksMade = getJsonUint64Value(*d, "BlockCount", 0);
    _pendingBoxes = savedCount(*d, "MakeBox");
    _pendingTriangles = savedCount(*d, "MakeTriangle");
    _pendingMoreBalls = savedCount(*d, "MakeNewBall");
    _pendingDiamonds = savedCount(*d, "MakeDiamond");
    _pendingBombs = savedCount(*d, "MakeBomb");
    _gameRecord.ballCnt = std::min(savedCount(*d, "BallCount"), GameSettings::kMaxBallCnt);
    _bombsMade = savedCount(*d, "NewBombNum");
    _perfectStreak = savedCount(*d, "PerfectContinue");
    // The restored blocks go into _blockContainer, which this method does not create. The counters
    // are in place before the blocks and calcNewBallIdx follow.
    spBlockBase::makeFromJsonData(*d, _blockContainer);
    calcNewBallIdx();
    return true;
}

void gameLayer::resetCurGameSaveData() {
    const std::string name = saveGameData("");
    // A failed save returns an empty name, which must not replace the one GameManager holds.
    if (!name.empty()) GameManager::getInstance()->setCurGameDataFileName(name);
}

void gameLayer::removeUnnamedGameFiles() {
    GameManager* gm = GameManager::getInstance();
    const std::string folder = PathManager::getInstance()->getDocumentPath();
    // Names are gathered first and deleted after the walk, because it is unspecified whether a
    // directory iterator notices entries removed while it runs.
    std::vector<std::string> unnamed;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (isCurrentGameFileName(name) && it->is_regular_file(ec) && !isNamed(*gm, name)) unnamed.push_back(name);
    }
    if (ec) QX_LOG_ERROR(kLog, "cannot list '%s': %s", folder.c_str(), ec.message().c_str());
    for (const std::string& name : unnamed) gm->removeGameDataFile(name, -1);
}
