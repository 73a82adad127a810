/*
 * Turns the play field's counters and blocks into an encrypted file and back, and decides which
 * game files in the documents folder may be deleted. Saving runs from the plain text through
 * encryption to a write under a name nobody uses yet, so an earlier save is not overwritten; the
 * caller has to record the returned name. Loading and the save-point check share one reader that
 * tells a missing file from a damaged one. No state is held here: the names in use come from
 * GameManager, and saveQueue is drained before a save or a read so that queued file work comes
 * first.
 */
#include "game/gameSaveFile.h"
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "_common/JsonUtil.h"
#include "_common/PathManager.h"
#include "_common/TimeUtil.h"
#include "_common/saveQueue.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SafeFileWriter.h"
#include "engine/platform/SaveGuard.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSettings.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <string_view>
#include <sys/stat.h>
#include <type_traits>

using namespace qx;
namespace fs = std::filesystem;

static_assert(std::is_same_v<gameSaveFile::JsonWriter, rapidjson::PrettyWriter<rapidjson::StringBuffer>>,
              "JsonWriter spells out PrettyWriter's default arguments");

namespace {
constexpr const char* kLog = "game";
// Names tried after the plain one before giving up on uniqueness.
constexpr int kMaxNameSuffix = 999;

// Both the choice of a new name and the clean-up rely on this list. A new kind of record that
// names game files has to be added here, or removeUnnamedGameFiles would delete its file.
bool isNamed(const GameManager& gm, const std::string& name) {
    if (name == gm.getCurGameDataFileName() || name == gm.getContinueGameDataFileName()) return true;
    for (int i = 0; i < GameSettings::kSavePointCount; ++i)
        if (gm.getSavePoint(i).gameDataFileName == name) return true;
    return false;
}

bool nameTaken(const GameManager& gm, const std::string& name) {
    // lstat does not follow links, so a link whose target is gone still counts as taken. A
    // recorded name counts even when its file is missing.
    struct stat info {};
    return isNamed(gm, name) || ::lstat(gm.getGameDataFullPath(name).c_str(), &info) == 0;
}

// "YYYYMMDDhhmmss.dat" or "YYYYMMDDhhmmss_<n>.dat": the names of freeGameFileName("").
bool isCurrentGameFileName(const std::string& name) {
    constexpr std::size_t kStamp = 14;
    // The shortest match is 14 digits plus ".dat", 18 characters. This test also keeps the
    // subtraction and the substr calls below within the name.
    if (name.size() < kStamp + 4 || !name.ends_with(".dat")) return false;
    const std::string_view stem(name.data(), name.size() - 4);
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(stem.substr(0, kStamp))) return false;
    if (stem.size() == kStamp) return true;
    // With 14 digits followed by "_12" the stem has 17 characters: index 14 is '_' and "12" is
    // left to check. A bare "_" at the end fails because digits refuses an empty view.
    return stem[kStamp] == '_' && digits(stem.substr(kStamp + 1));
}

// Two saves within one second would otherwise share a name, and the later would silently
// change the moment an earlier record (a save point) names.
std::string freeGameFileName(const GameManager& gm, const std::string& prefix) {
    // Taken once, so every suffix tried belongs to the same second.
    const std::string stamp = __getCurDataTimeStr();
    std::string name = prefix + stamp + ".dat";
    // The condition tests the name made by the previous pass. With the plain name and "_1" both
    // taken, the body runs for n = 1 and n = 2, and "_2" is returned.
    for (int n = 1; n <= kMaxNameSuffix && nameTaken(gm, name); ++n)
        name = prefix + stamp + "_" + std::to_string(n) + ".dat";
    return name;
}

// A missing member gives 0, -5 becomes 0 and 2000000 becomes 1000000.
std::int32_t savedCount(const rapidjson::Value& d, const char* name) {
    return std::clamp(getJsonInt32Value(d, name, 0), 0, gameSaveFile::kMaxSavedCount);
}
} // namespace

std::string gameSaveFile::makeSaveGameText(const Fields& fields) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    // PrettyWriter still breaks lines between members at indent 0; the one-line form is left to
    // zipJson at the end.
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
    // These keys are the file format and have to match those in loadSavedGameData. A key renamed
    // on one side only makes that counter read back as 0.
    int64("TopScore", fields.record.score);
    int64("PerfectCnt", fields.record.perfect);
    int64("BombChanceCnt", fields.bombChances);
    int64("GameLine", fields.record.step);
    int64("BlockCount", fields.rows.blocksMade);
    int32("MakeBox", fields.rows.pendingBoxes);
    int32("MakeTriangle", fields.rows.pendingTriangles);
    int32("MakeNewBall", fields.rows.pendingMoreBalls);
    int32("MakeDiamond", fields.rows.pendingDiamonds);
    int32("MakeBomb", fields.rows.pendingBombs);
    int32("BallCount", fields.record.ballCnt);
    int32("NewBombNum", fields.rows.bombsMade);
    int32("PerfectContinue", fields.perfectStreak);
    // Adds its member to the object that is open now, so it has to run before "D" is closed.
    writeJsonData(writer);
    writer.EndObject();
    writer.EndObject();
    QX_ASSERT(writer.IsComplete(), "the save document is incomplete");
    return zipJson(buffer, false);
}

std::string gameSaveFile::newFileName(const std::string& prefix) {
    return freeGameFileName(*GameManager::getInstance(), prefix);
}

std::string gameSaveFile::encodeGameFile(const Fields& fields) {
    const std::string cipher = AESEncrypt(makeSaveGameText(fields), CipherKeys::getAppEncKey());
    // A failed encryption stays empty instead of becoming a lone line break, because saveGameData
    // recognises the failure by empty content.
    return cipher.empty() ? std::string() : cipher + "\n";
}

std::string gameSaveFile::saveGameData(const Fields& fields, const std::string& prefix) {
    // Quiet: the reason was logged when saving stopped.
    if (!SaveGuard::isSavingAllowed()) return "";
    saveQueue::drain(); // a queued removal or write of the same name must not come after
    GameManager* gm = GameManager::getInstance();
    // Chosen after the drain, since queued writes and removals change which names exist on disk.
    const std::string name = freeGameFileName(*gm, prefix);
    const std::string path = gm->getGameDataFullPath(name);
    const std::string content = encodeGameFile(fields);
    if (path.empty() || content.empty()) {
        QX_LOG_ERROR(kLog, "game not saved (no file name or no cipher text); the previous save stays");
        return "";
    }
    const SafeFileWriter::Result written = SafeFileWriter::write(path, content.data(), content.size());
    if (!written) {
        // Only a failed folder fsync leaves the new file in place; nobody will name it.
        if (written.step == SafeFileWriter::Step::SyncFolder) std::remove(path.c_str());
        // Each turn tries a new name: the cause (folder, step, errno) is said once.
        SaveGuard::reportFailure(SafeFileWriter::failureKey(path, written), kLog,
                                 "game not saved, the previous save stays: " + written.message);
        return "";
    }
    return name;
}

namespace {

// Absent and Damaged are kept apart because only a damaged save point stops saving.
enum class Saved { Ok, Absent, Damaged };

// Reads the saved game at path into doc; the game object ("D") goes to d. Why it cannot goes
// to problem, to be finished as "'<path>' …".
Saved readSavedGame(const std::string& path, rapidjson::Document& doc, const rapidjson::Value*& d,
                    std::string& problem) {
    saveQueue::drain(); // what is read is what was last saved
    // No links: the next save would replace the link, not the file it points to.
    const FileUtils::ReadResult file = FileUtils::getInstance()->readFile(path, gameSaveFile::kMaxSaveFileBytes, false);
    if (file.status == FileUtils::ReadResult::Status::Absent) return Saved::Absent;
    if (!file)
        problem = file.problem;
    else if (file.data.empty())
        problem = "is empty";
    // An empty problem means success so far, so callers have to pass an empty string; leftover
    // text would make a readable file count as damaged.
    if (!problem.empty()) return Saved::Damaged;
    std::string why;
    // A wrong key, a truncated file and malformed JSON all end here, with the parser's reason.
    if (!parseJsonSafely(AESDecrypt(file.data, CipherKeys::getAppEncKey()), doc, &why)) {
        problem = "does not decrypt into a saved game (" + why + ")";
        return Saved::Damaged;
    }
    d = nullptr;
    if (doc.IsObject()) {
        const rapidjson::Value::ConstMemberIterator member = doc.FindMember("D");
        // d points into doc, so the caller has to keep doc alive and unchanged while it uses d.
        if (member != doc.MemberEnd()) d = &member->value;
    }
    if (!d || !d->IsObject()) {
        problem = "holds no game";
        return Saved::Damaged;
    }
    return Saved::Ok;
}

} // namespace

bool gameSaveFile::loadSavedGameData(const std::string& path, Fields& fields, Node* container, std::string* problem) {
    if (path.empty()) return false;
    rapidjson::Document doc;
    const rapidjson::Value* d = nullptr;
    std::string why;
    // Fields and container are touched only after this switch, which is what leaves them unchanged
    // on failure.
    switch (readSavedGame(path, doc, d, why)) {
    case Saved::Absent:
        QX_LOG_ERROR(kLog, "no saved game at '%s'; a new game starts", path.c_str());
        return false;
    case Saved::Damaged:
        if (problem)
            *problem = why;
        else
            QX_LOG_ERROR(kLog, "saved game '%s' %s; a new game starts", path.c_str(), why.c_str());
        return false;
    case Saved::Ok:
        break;
    }
    fields.record.score = getJsonUint64Value(*d, "TopScore", 0);
    fields.record.perfect = getJsonUint64Value(*d, "PerfectCnt", 0);
    fields.bombChances = getJsonUint64Value(*d, "BombChanceCnt", 0);
    fields.record.step = getJsonUint64Value(*d, "GameLine", 0);
    fields.rows.blocksMade = getJsonUint64Value(*d, "BlockCount", 0);
    fields.rows.pendingBoxes = savedCount(*d, "MakeBox");
    fields.rows.pendingTriangles = savedCount(*d, "MakeTriangle");
    fields.rows.pendingMoreBalls = savedCount(*d, "MakeNewBall");
    fields.rows.pendingDiamonds = savedCount(*d, "MakeDiamond");
    fields.rows.pendingBombs = savedCount(*d, "MakeBomb");
    // Two limits apply: savedCount removes negative values, then the smaller ball limit caps the
    // rest.
    fields.record.ballCnt = std::min(savedCount(*d, "BallCount"), GameSettings::kMaxBallCnt);
    fields.rows.bombsMade = savedCount(*d, "NewBombNum");
    fields.perfectStreak = savedCount(*d, "PerfectContinue");
    // The number of blocks made is not checked, so a save without blocks still counts as restored.
    makeFromJsonData(*d, container);
    return true;
}

void gameSaveFile::checkSavePointFiles() {
    GameManager* gm = GameManager::getInstance();
    for (int slot = 0; slot < GameSettings::kSavePointCount; ++slot) {
        const std::string path = gm->getGameDataFullPath(gm->getSavePoint(slot).gameDataFileName);
        if (path.empty()) continue;
        rapidjson::Document doc;
        const rapidjson::Value* d = nullptr;
        std::string why;
        // The loop goes on after a damaged file, so the remaining slots are checked too.
        if (readSavedGame(path, doc, d, why) == Saved::Damaged) SaveGuard::stopSaving(path, "(a save point) " + why);
    }
}

void gameSaveFile::removeUnnamedGameFiles() {
    // Only what settings read in full do not name is known to be unused.
    if (!SaveGuard::isSavingAllowed()) return;
    GameManager* gm = GameManager::getInstance();
    const std::string folder = PathManager::getInstance()->getDocumentPath();
    // Names are collected first and removed after the walk, because deleting entries during a
    // directory iteration leaves it unspecified what the iterator still sees.
    std::vector<std::string> unnamed;
    std::error_code ec;
    // The error_code forms report a failure through ec instead of throwing; a folder that cannot
    // be opened ends the loop at once.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // symlink_status looks at the entry itself, so a link with a matching name is not a
        // regular file and stays.
        if (isCurrentGameFileName(name) && it->symlink_status(ec).type() == fs::file_type::regular &&
            !isNamed(*gm, name))
            unnamed.push_back(name);
    }
    // An error midway ends the listing, but the unnamed files found up to then are still removed
    // below.
    if (ec) QX_LOG_ERROR(kLog, "cannot list '%s': %s", folder.c_str(), ec.message().c_str());
    for (const std::string& name : unnamed)
        gm->removeGameDataFile(name, -1);
}
