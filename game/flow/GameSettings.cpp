/*
 * Loads, saves and ranks the player's game state, and gives up in-game save files once nothing
 * names them. resetLoadedJsonData turns a parsed object into fields, replacing values out of
 * range, and writeJsonData writes the same keys back. A perfect-turn candidate enters at
 * updateSavePointData, which picks a slot; removeGameDataFile may then pass the displaced record
 * down to a later slot before its file goes. A slot's old record must be released before the slot
 * is overwritten, because the release reads it from there.
 */
#include "game/flow/GameSettings.h"
#include "_common/JsonUtil.h"
#include "_common/PathManager.h"
#include "_common/infoFileCodec.h"
#include "_common/saveQueue.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/flow/skinManager.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr const char* kLog = "settings";

// The rules compare counters as single-precision floats, so values above 2^24 that differ
// only in their low bits count as equal.
template <class A, class B> bool greater(A a, B b) { return float(a) > float(b); }
// 16777216 and 16777217 both convert to 16777216.0f, so two such scores tie here and the next
// criterion of the slot decides between them.
template <class A, class B> bool same(A a, B b) { return float(a) == float(b); }

// A std::string can carry an embedded NUL, at which C file functions would stop: "a", NUL, "b"
// would then name the file "a". Dots inside a longer name pass, and "../x" fails on its slash.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A stored file name, or "" (one error line) when it could reach outside the documents folder.
std::string readFileName(const rapidjson::Value& object, const char* key) {
    std::string name = getJsonStringValue(object, key, "");
    // An empty name means that there is no file, so it passes without an error line although
    // isPlainFileName rejects it.
    if (!name.empty() && !isPlainFileName(name)) {
        QX_LOG_ERROR(kLog, "settings member \"%s\" is not a plain file name; ignored", key);
        name.clear();
    }
    return name;
}

savePointData readSavePoint(const rapidjson::Value& element) {
    savePointData record;
    record.step = getJsonUint64Value(element, "step", 0);
    record.score = getJsonUint64Value(element, "score", 0);
    record.perfect = getJsonUint64Value(element, "perfect", 0);
    record.ballCnt = getJsonInt32Value(element, "ballCnt", 0);
    // A refused name leaves the counters in place with no file; getSavePointDataCnt does not count
    // such a record.
    record.gameDataFileName = readFileName(element, "gameDataFileName");
    return record;
}

// Strings must come through the info file's zipJson unchanged.
void writeString(GameSettings::Writer& writer, const std::string& text) { infoFile::writeString(writer, text); }

// A full tie does not win, so the stored record stays. With equal scores one better counter is
// enough: 3 perfect and 9 balls beat 5 perfect and 7 balls.
bool winsSlot0(const savePointData& c, const savePointData& s) {
    return greater(c.score, s.score) ||
           (same(c.score, s.score) && (greater(c.perfect, s.perfect) || greater(c.ballCnt, s.ballCnt)));
}

bool winsSlot1(const savePointData& c, const savePointData& s) {
    if (greater(c.perfect, s.perfect)) return true;
    if (!same(c.perfect, s.perfect)) return false;
    // Note the swapped operands: fewer steps win. With 4 perfect each, step 30 beats step 40
    // whatever the scores, and step 50 loses to 40 because the line below asks for equal steps.
    if (greater(s.step, c.step)) return true;
    return same(c.step, s.step) && (greater(c.score, s.score) || greater(c.ballCnt, s.ballCnt));
}

bool winsSlot2(const savePointData& c, const savePointData& s) {
    return greater(c.ballCnt, s.ballCnt) ||
           (same(c.ballCnt, s.ballCnt) && (greater(c.score, s.score) || greater(c.perfect, s.perfect)));
}

} // namespace

// The save files named by the cleared fields stay on disk, and a sink set through collectRemovals
// stays in force.
void GameSettings::resetSettingsToDefaults() {
    _initBallCnt = 1;
    _playSpeed = 1.0;
    _jewelCnt = 0;
    _highScore = 0;
    _highBall = 0;
    _highPerfect = 0;
    _curGameDataFileName.clear();
    _continueGameDataFileName.clear();
    _firstHelpClose = false;
    _gameContinueMode = false;
    _selectedLanguage.clear();
    _rewardViewCnt = 0;
    _savePoints = {};
    _savePointIdx = -1;
    _conGameCenter = false;
    _maxParticleCnt = kMaxParticleCnt;
    _loadedLanguage = "auto";
    _resolvedLanguage = "en";
    skinManager::getInstance()->resetToStart();
}

// Ranges are not checked when writing; the loader does that. An InitBallCnt written as 0, for
// example, comes back as 1.
void GameSettings::writeJsonData(Writer& writer) const {
    writer.StartObject();
    writer.Key("InitBallCnt");
    writer.Int(getInitBallCnt());
    writer.Key("Speed");
    // The writer cannot express NaN or infinity (it would leave the key without a value).
    const double speed = getPlaySpeed();
    writer.Double(std::isfinite(speed) ? speed : 1.0);
    writer.Key("JewelCnt");
    writer.Uint64(getJewelCnt());
    writer.Key("HighScore");
    writer.Uint64(getHighScore());
    writer.Key("HighBall");
    writer.Uint64(getHighBall());
    writer.Key("HighPerfect");
    writer.Uint64(getHighPerfect());
    writer.Key("curGameDataFileName");
    writeString(writer, _curGameDataFileName);
    writer.Key("continueGameDataFileName");
    writeString(writer, _continueGameDataFileName);
    writer.Key("FirstHelpClose");
    writer.Int(isFirstHelpClose() ? 1 : 0);
    writer.Key("GameContinueMode");
    writer.Int(isGameContinueMode() ? 1 : 0);
    writer.Key("lang");
    writeString(writer, _selectedLanguage.empty() ? _loadedLanguage : _selectedLanguage);
    writer.Key("RewardViewCnt");
    writer.Uint64(getRewardViewCnt());
    writer.Key("savePointIdx");
    writer.Int(getSavePointIdx());
    writer.Key("ConGameCenter");
    writer.Int(isConGameCenter() ? 1 : 0);
    writer.Key("MaxParticleCnt");
    writer.Int(getMaxParticleCnt());
    writer.Key("savepoint");
    writer.StartArray();
    for (const savePointData& slot : _savePoints) {
        writer.StartObject();
        writer.Key("step");
        writer.Uint64(slot.step);
        writer.Key("score");
        writer.Uint64(slot.score);
        writer.Key("perfect");
        writer.Uint64(slot.perfect);
        writer.Key("ballCnt");
        writer.Int(slot.ballCnt);
        writer.Key("gameDataFileName");
        writeString(writer, slot.gameDataFileName);
        writer.EndObject();
    }
    writer.EndArray();
    // The skin catalogue adds its keys to this same object, so the call has to come before
    // EndObject.
    skinManager::getInstance()->writeJsonData(writer);
    writer.EndObject();
}

void GameSettings::resetLoadedJsonData(const rapidjson::Value* value) {
    // Both rejections come before the first assignment, so a bad value cannot leave the fields
    // half replaced.
    if (!value || value->IsNull()) return;
    if (!value->IsObject()) {
        QX_LOG_ERROR(kLog, "the settings value is not an object; settings unchanged");
        return;
    }
    const rapidjson::Value& v = *value;
    const std::int32_t balls = getJsonInt32Value(v, "InitBallCnt", 1);
    _initBallCnt = balls >= 1 && balls <= kMaxBallCnt ? balls : 1;
    const double speed = getJsonDoubleValue(v, "Speed", 1.0);
    // Written as a range that must hold, so that NaN, which fails every comparison, also ends up
    // as 1.0.
    _playSpeed = speed >= 1.0 && speed <= 2.0 ? speed : 1.0;
    _jewelCnt = getJsonUint64Value(v, "JewelCnt", 0);
    _highScore = getJsonUint64Value(v, "HighScore", 0);
    _highBall = getJsonUint64Value(v, "HighBall", 0);
    _highPerfect = getJsonUint64Value(v, "HighPerfect", 0);
    // Must be read before the continue file is removed below: deleteUnusedGameFile spares the file
    // that this name gives, even if the continue name is the same.
    _curGameDataFileName = readFileName(v, "curGameDataFileName");
    _continueGameDataFileName = readFileName(v, "continueGameDataFileName");
    _firstHelpClose = getJsonBool2Value(v, "FirstHelpClose", false);
    _gameContinueMode = getJsonBool2Value(v, "GameContinueMode", false);
    _loadedLanguage = getJsonStringValue(v, "lang", "auto");
    if (_loadedLanguage.empty()) _loadedLanguage = "auto";
    _rewardViewCnt = getJsonUint64Value(v, "RewardViewCnt", 0);
    const std::int32_t slot = getJsonInt32Value(v, "savePointIdx", -1);
    _savePointIdx = slot >= -1 && slot < kSavePointCount ? slot : -1;
    _conGameCenter = getJsonBool2Value(v, "ConGameCenter", false);
    // Each load gives back 2 of what the frame-rate guard took, so the background recovers
    // slowly over later runs.
    const std::int64_t particles = std::int64_t(getJsonInt32Value(v, "MaxParticleCnt", kMaxParticleCnt)) + 2;
    // Stored 13 gives 15, 19 gives 21 and is cut to 20, and 3 gives 5 and is raised to 10. The sum
    // is 64 bits wide, so a stored value near the 32-bit maximum cannot overflow before the clamp.
    _maxParticleCnt = std::int32_t(std::clamp<std::int64_t>(particles, kMinParticleCnt, kMaxParticleCnt));
    const auto points = v.FindMember("savepoint");
    if (points != v.MemberEnd() && points->value.IsArray()) {
        const rapidjson::Value& array = points->value;
        // Two elements fill slots 0 and 1 and leave slot 2 as it was; a fourth element is ignored.
        const rapidjson::SizeType n = std::min<rapidjson::SizeType>(array.Size(), kSavePointCount);
        for (rapidjson::SizeType i = 0; i < n; ++i)
            _savePoints[i] = readSavePoint(array[i]);
    }
    // After the slots are read, so that a file that a slot still names is kept.
    removeGameDataFile(_continueGameDataFileName, -1);
    skinManager::getInstance()->readJsonData(v);
}

std::string GameSettings::getGameDataFullPath(const std::string& fileName) const {
    if (fileName.empty()) return "";
    if (!isPlainFileName(fileName)) {
        QX_LOG_ERROR(kLog, "a game file name must be a plain file name; refused");
        return "";
    }
    // No separator is inserted, so the documents path has to end with one.
    return PathManager::getInstance()->getDocumentPath() + fileName;
}

const savePointData& GameSettings::getSavePoint(int slot) const {
    QX_ASSERT(slot >= 0 && slot < kSavePointCount, "save-point slot out of range");
    // If execution goes on after a failed assertion, slot -1 reads slot 0 and slot 7 reads slot 2,
    // which keeps the access inside the array.
    return _savePoints[std::clamp(slot, 0, kSavePointCount - 1)];
}

// The old record is overwritten without being released, so its file stays on disk.
void GameSettings::setSavePointForTesting(int slot, const savePointData& record) {
    QX_ASSERT(slot >= 0 && slot < kSavePointCount, "save-point slot out of range");
    _savePoints[std::clamp(slot, 0, kSavePointCount - 1)] = record;
}

bool GameSettings::updateSavePointData(int streak, const savePointData& candidate, bool dryRun) {
    const int from = getSavePointIdx();
    if (streak >= 2 && from >= 0 && from < kSavePointCount) {
        if (dryRun) return true;
        // The slot still holds the old record at this point, so it is passed as the one to ignore;
        // otherwise its own name would keep the file. Unlike the path below, the old record is not
        // offered to another slot.
        deleteUnusedGameFile(_savePoints[from].gameDataFileName, from, candidate.gameDataFileName);
        _savePoints[from] = candidate;
        return true;
    }
    int slot = -1;
    // Slots are tried in order and the first win ends the search: a candidate with both the best
    // score and the most balls is stored in slot 0 only.
    if (winsSlot0(candidate, _savePoints[0]))
        slot = 0;
    else if (winsSlot1(candidate, _savePoints[1]))
        slot = 1;
    else if (winsSlot2(candidate, _savePoints[2]))
        slot = 2;
    if (slot < 0) return false;
    if (dryRun) return true;
    // Two moments saved within one second share a file name: the old record's file is the
    // candidate's then, and must stay.
    if (_savePoints[slot].gameDataFileName != candidate.gameDataFileName)
        removeGameDataFile(_savePoints[slot].gameDataFileName, slot);
    _savePoints[slot] = candidate;
    return true;
}

void GameSettings::removeGameDataFile(const std::string& fileName, int slot) {
    if (fileName.empty()) return;
    QX_ASSERT(slot < kSavePointCount, "save-point slot out of range");
    if (slot < 0 || slot >= kSavePointCount) {
        deleteUnusedGameFile(fileName, -1);
        return;
    }
    for (int j = 0; j < kSavePointCount; ++j)
        if (j != slot && _savePoints[j].gameDataFileName == fileName) return; // still in use
    // This only copies. The record is in both slots until the caller overwrites the released one.
    for (int j = slot + 1; j < kSavePointCount; ++j) {
        if (_savePoints[j].isEmpty()) {
            _savePoints[j] = _savePoints[slot];
            return;
        }
    }
    const savePointData record = _savePoints[slot];
    bool trySlot2 = slot == 1;
    // Example: slot 0 releases score 900, perfect 5, balls 4, and slot 1 holds 700, 5, 6. Perfect
    // ties and 900 beats 700, so slot 1 is released in turn; its 6 balls lose to 8 in slot 2, so
    // its file is deleted and the 900 record moves into slot 1.
    if (slot == 0) {
        const savePointData& s1 = _savePoints[1];
        const bool samePerfect = same(record.perfect, s1.perfect);
        if (greater(record.perfect, s1.perfect) ||
            (samePerfect && (greater(record.score, s1.score) || greater(record.ballCnt, s1.ballCnt)))) {
            // s1 refers into the array, so this has to precede the assignment. Afterwards slots 0
            // and 1 would name the same file, the nested call would return early, and the
            // displaced file would be left on disk.
            removeGameDataFile(s1.gameDataFileName, 1);
            _savePoints[1] = record;
            return;
        }
        trySlot2 = samePerfect;
    }
    if (trySlot2) {
        const savePointData& s2 = _savePoints[2];
        if (greater(record.ballCnt, s2.ballCnt) ||
            (same(record.ballCnt, s2.ballCnt) &&
             (greater(record.score, s2.score) || greater(record.perfect, s2.perfect)))) {
            removeGameDataFile(s2.gameDataFileName, 2);
            _savePoints[2] = record;
            return;
        }
    }
    // The slot keeps naming the file until the caller overwrites it, hence it is excluded from the
    // check.
    deleteUnusedGameFile(fileName, slot);
}

int GameSettings::getSavePointDataCnt(std::array<savePointData, kSavePointCount>& out) const {
    out = _savePoints;
    // Slot 0 is never blanked, so the lowest slot keeps a shared file. Files a, a, b with scores
    // 50, 40, 30 give a count of 2, with entry 1 blanked. Only the copy changes.
    for (int i = kSavePointCount - 1; i >= 1; --i) {
        for (int j = 0; j < i; ++j) {
            if (out[i].gameDataFileName == out[j].gameDataFileName) {
                out[i].score = 0;
                out[i].perfect = 0;
                out[i].ballCnt = 0;
                out[i].gameDataFileName.clear();
                break;
            }
        }
    }
    int count = 0;
    for (const savePointData& entry : out)
        if (entry.score != 0u && !entry.gameDataFileName.empty()) ++count;
    return count;
}

void GameSettings::deleteUnusedGameFile(const std::string& fileName, int ignoreSlot, const std::string& keep) {
    if (fileName.empty() || fileName == keep || fileName == _curGameDataFileName) return;
    // An ignoreSlot of -1 equals no index, so all the slots are checked.
    for (int j = 0; j < kSavePointCount; ++j)
        if (j != ignoreSlot && _savePoints[j].gameDataFileName == fileName) return;
    deleteGameFile(fileName);
}

// The swap leaves the previous sink in the parameter. Passing the returned pointer back later
// restores it, which lets uses nest; the vector must outlive the time it is set.
std::vector<std::string>* GameSettings::collectRemovals(std::vector<std::string>* sink) {
    std::swap(sink, _removalSink);
    return sink;
}

void GameSettings::deleteGameFile(const std::string& fileName) {
    const std::string path = getGameDataFullPath(fileName);
    // A refused or empty name yields an empty path and ends the deletion before the disk is
    // touched.
    if (path.empty()) return;
    if (_removalSink) {
        // Absent too: its write may still be queued. The writer removes regular files only.
        const qx::FileUtils::Kind kind = qx::FileUtils::inspect(path).kind;
        if (kind == qx::FileUtils::Kind::Regular || kind == qx::FileUtils::Kind::Absent) _removalSink->push_back(path);
        return;
    }
    saveQueue::drain(); // a queued write of the file would bring it back
    // Regular files only, never while saving is stopped; a failure is said once per cause.
    if (qx::FileUtils::inspect(path).kind == qx::FileUtils::Kind::Regular)
        qx::FileUtils::getInstance()->removeFile(path);
}
