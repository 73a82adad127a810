#include "game/turnEndSave.h"
#include "_common/saveQueue.h"
#include "engine/base/Log.h"
#include "engine/platform/SaveGuard.h"
#include "game/flow/GameManager.h"
#include "game/flow/privateInfo.h"
#include <algorithm>
#include <cstdint>
#include <map>

using namespace qx;
using Outcome = AsyncFileWriter::Outcome;

namespace {
constexpr const char* kLog = "game";

// Game files whose write failed, with the name each was to replace: a later failure that
// gives its name back follows the chain to a file the disk has.
std::map<std::string, std::string>& failedGameFiles() {
    static std::map<std::string, std::string> failed;
    return failed;
}

bool sameSlots(const std::array<savePointData, GameSettings::kSavePointCount>& a,
               const std::array<savePointData, GameSettings::kSavePointCount>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        const savePointData &x = a[i], &y = b[i];
        if (std::uint64_t(x.step) != std::uint64_t(y.step) || std::uint64_t(x.score) != std::uint64_t(y.score) ||
            std::uint64_t(x.perfect) != std::uint64_t(y.perfect) ||
            std::int32_t(x.ballCnt) != std::int32_t(y.ballCnt) || x.gameDataFileName != y.gameDataFileName)
            return false;
    }
    return true;
}

std::string onDisk(std::string name) {
    const std::map<std::string, std::string>& failed = failedGameFiles();
    // A name written again may stand twice in the chain: never more steps than entries.
    for (std::size_t n = 0; n < failed.size(); ++n) {
        const auto it = failed.find(name);
        if (it == failed.end()) break;
        name = it->second;
    }
    return name;
}
} // namespace

struct turnEndSave::Context {
    std::vector<File> files;
    bool hasSavePoint = false;
    std::array<savePointData, GameSettings::kSavePointCount> slotsBefore, slotsAfter;
};

turnEndSave::turnEndSave() {
    _previousSink = GameManager::getInstance()->collectRemovals(&_removals);
    _collecting = true;
}

turnEndSave::~turnEndSave() { stopCollecting(); }

void turnEndSave::stopCollecting() {
    if (!_collecting) return;
    GameManager::getInstance()->collectRemovals(_previousSink);
    _collecting = false;
}

void turnEndSave::addGameFile(const gameSaveFile::Fields& fields) {
    // Quiet: the reason was logged when saving stopped.
    if (!_collecting || !SaveGuard::isSavingAllowed()) return;
    GameManager* gm = GameManager::getInstance();
    const std::string name = gameSaveFile::newFileName("");
    const std::string path = gm->getGameDataFullPath(name);
    std::string content = gameSaveFile::encodeGameFile(fields);
    if (path.empty() || content.empty()) {
        QX_LOG_ERROR(kLog, "game not saved (no file name or no cipher text); the previous save stays");
        return;
    }
    const std::string previous = gm->getCurGameDataFileName();
    gm->setCurGameDataFileName(name);
    _batch.write(path, std::move(content));
    _files.push_back({Kind::Game, name, path, previous});
    // The replaced file goes behind the settings that stop naming it (not when another record
    // still does).
    if (previous != gm->getContinueGameDataFileName()) gm->removeGameDataFile(previous, -1);
}

std::string turnEndSave::addSavePoint(const gameSaveFile::Fields& fields, int streak, savePointData record) {
    if (!_collecting || !SaveGuard::isSavingAllowed()) return "";
    GameManager* gm = GameManager::getInstance();
    const std::string name = gameSaveFile::newFileName("p_");
    const std::string path = gm->getGameDataFullPath(name);
    std::string content = gameSaveFile::encodeGameFile(fields);
    if (path.empty() || content.empty()) {
        // A save point without its file would start a new game when chosen.
        QX_LOG_ERROR(kLog, "save point not saved (no file name or no cipher text)");
        return "";
    }
    record.gameDataFileName = name;
    const auto before = gm->getSavePoints();
    if (!gm->updateSavePointData(streak, record, false)) return "";
    if (!_hasSavePoint) _slotsBefore = before;
    _hasSavePoint = true;
    _slotsAfter = gm->getSavePoints();
    _batch.write(path, std::move(content));
    _files.push_back({Kind::SavePoint, name, path, {}});
    return name;
}

bool turnEndSave::submit() {
    if (!_collecting) return false;
    GameManager* gm = GameManager::getInstance();
    const bool settings = privateInfo::addSaveTo(_batch);
    // Only what the settings just queued do not name may go, and only behind them.
    if (settings) gameSaveFile::removeUnnamedGameFiles();
    stopCollecting();
    gm->sendAnalytics();
    if (!settings) {
        // Without settings naming them the files would lie unnamed: none is written, and the
        // names go back.
        for (const File& f : _files)
            if (f.kind == Kind::Game && gm->getCurGameDataFileName() == f.name) gm->setCurGameDataFileName(f.previous);
        if (_hasSavePoint) gm->setSavePoints(_slotsBefore);
        return false;
    }
    for (const std::string& path : _removals)
        _batch.remove(path);
    Context context{std::move(_files), _hasSavePoint, _slotsBefore, _slotsAfter};
    saveQueue::submit(std::move(_batch),
                      [context = std::move(context)](const AsyncFileWriter::Report& r) { onReport(context, r); });
    return true;
}

void turnEndSave::onReport(const Context& context, const AsyncFileWriter::Report& report) {
    GameManager* gm = GameManager::getInstance();
    const std::size_t files = std::min(context.files.size(), report.steps.size());
    bool filesWritten = true;
    bool said = false;
    std::vector<std::string> leftOver; // renamed into place, but not known to be on disk
    for (std::size_t i = 0; i < files; ++i) {
        const File& f = context.files[i];
        const AsyncFileWriter::StepReport& s = report.steps[i];
        if (s.outcome == Outcome::Done) {
            if (f.kind == Kind::Game) failedGameFiles().erase(f.name);
            continue;
        }
        filesWritten = false;
        if (s.outcome == Outcome::Failed && !said) {
            // Each turn tries a new name: the cause (folder, step, errno) is said once.
            SaveGuard::reportFailure(s.failureKey(), kLog,
                                     std::string(f.kind == Kind::Game ? "game not saved, the previous save stays: "
                                                                      : "save point not saved: ") +
                                         s.message);
            said = true;
        }
        if (s.outcome == Outcome::Failed && s.failedStep == SafeFileWriter::Step::SyncFolder)
            leftOver.push_back(f.name);
        if (f.kind == Kind::Game) {
            failedGameFiles()[f.name] = f.previous;
            const std::string back = onDisk(f.previous);
            if (gm->getCurGameDataFileName() == f.name) gm->setCurGameDataFileName(back);
            if (gm->getContinueGameDataFileName() == f.name) gm->setContinueGameDataFileName(back);
        } else if (sameSlots(gm->getSavePoints(), context.slotsAfter)) {
            gm->setSavePoints(context.slotsBefore); // the records it displaced, whose files stay
        } else {
            auto slots = gm->getSavePoints();
            for (savePointData& slot : slots)
                if (slot.gameDataFileName == f.name) slot = savePointData();
            gm->setSavePoints(slots);
        }
    }
    if (filesWritten) {
        // The settings or a removal failed: the files are there, the disk's settings name
        // complete files either way.
        for (std::size_t i = files; i < report.steps.size(); ++i) {
            const AsyncFileWriter::StepReport& s = report.steps[i];
            if (s.outcome == Outcome::Failed) SaveGuard::reportFailure(s.failureKey(), "files", s.message);
        }
        return;
    }
    // The settings of this batch were skipped: the ones with the names given back take their
    // place, then what no record names any more goes.
    std::vector<std::string> removals;
    std::vector<std::string>* previous = gm->collectRemovals(&removals);
    for (const std::string& name : leftOver)
        gm->removeGameDataFile(name, -1);
    gm->collectRemovals(previous);
    AsyncFileWriter::Batch batch;
    if (!privateInfo::addSaveTo(batch)) return;
    for (const std::string& path : removals)
        batch.remove(path);
    saveQueue::submit(std::move(batch));
}
