// The turn end's save on the background writer: the frame goes on while the disk is held, the
// bytes written are those of the turn end, the settings on disk name the old file until the
// new one is complete, a save point whose file fails is dropped, and going to the background
// or reading a saved file waits for what is queued.
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "_common/PathManager.h"
#include "_common/infoFileCodec.h"
#include "_common/saveQueue.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/AsyncFileWriter.h"
#include "engine/platform/SafeFileWriter.h"
#include "engine/platform/SaveGuard.h"
#include "game/flow/AppDelegate.h"
#include "game/flow/privateInfo.h"
#include "tests/game/GameFieldFixture.h"
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

using namespace qx;
using qx::test::LogCapture;
namespace fs = std::filesystem;
using Step = SafeFileWriter::Step;

namespace {

// Straight from the disk: no drain, so that a test sees what a stop would leave.
std::string rawRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text without the values of "angle" (turning blocks turn on after a save).
std::string withoutAngles(std::string text) {
    for (std::size_t at = text.find("\"angle\":"); at != std::string::npos; at = text.find("\"angle\":", at + 1))
        text.erase(at, text.find('}', at) - at);
    return text;
}

// Holds every file the writer opens until released (or, so that a writer on the main thread
// cannot hang the test, for at most a few seconds).
class DiskHold {
public:
    DiskHold() {
        SafeFileWriter::setFaultHookForTesting([this](Step step, std::size_t) {
            if (step == Step::Open) {
                std::unique_lock lock(_mutex);
                _entered = true;
                _released.wait_for(lock, std::chrono::seconds(3), [this] { return _open; });
            }
            return SafeFileWriter::Fault{};
        });
    }
    ~DiskHold() {
        release();
        SafeFileWriter::setFaultHookForTesting({});
    }
    void release() {
        {
            std::lock_guard lock(_mutex);
            _open = true;
        }
        _released.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _released;
    bool _entered = false, _open = false;
};

class TurnEndSaveTest : public GameFieldTest {
protected:
    void TearDown() override {
        SafeFileWriter::setFaultHookForTesting({});
        GameFieldTest::TearDown();
    }
    // Ends the turn without a volley and runs until the next aiming phase; nothing drained.
    bool endTurn() {
        const std::uint64_t phases = field()->getAimingPhases();
        field()->touchReadyWithDelay(0.1f);
        return runUntil([phases] { return field()->getAimingPhases() > phases || field()->isGameOver(); }, 600);
    }
    static void clearBlocks() {
        for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
            b->removeFromParent();
        AutoreleasePool::drain();
    }
    static std::string plainOf(const std::string& path) {
        return AESDecrypt(rawRead(path), CipherKeys::getAppEncKey());
    }
    // The settings as the disk has them ("" when there are none).
    static std::string settingsOnDisk() { return AESDecryptWithDevice(rawRead(privateInfo::getFilePath())); }
    static std::string namedGame(const std::string& settings) {
        rapidjson::Document doc;
        if (!infoFile::parse(settings, doc, "settings") || !doc.IsObject() || !doc.HasMember("D")) return "";
        const rapidjson::Value& name = doc["D"]["curGameDataFileName"];
        return name.IsString() ? name.GetString() : "";
    }
    static std::vector<std::string> files(const std::string& prefix) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(PathManager::getInstance()->getDocumentPath())) {
            const std::string n = e.path().filename().string();
            if (n.ends_with(".dat") && n.starts_with(prefix) && (!prefix.empty() || !n.starts_with("p_")))
                names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(TurnEndSaveTest, TheFrameGoesOnWhileTheDiskIsHeldAndTheTurnEndIsWhatLands) {
    startNewGame();
    ASSERT_TRUE(endTurn());
    saveQueue::drain();
    const std::string previous = gm()->getCurGameDataFileName();
    ASSERT_FALSE(previous.empty());
    const std::string settingsBefore = settingsOnDisk();
    ASSERT_EQ(namedGame(settingsBefore), previous);

    std::string turnEndText, name;
    std::uint64_t turnEndJewels = 0;
    {
        DiskHold hold;
        ASSERT_TRUE(endTurn()) << "the turn end does not wait for the disk";
        turnEndText = field()->makeSaveGameText();
        turnEndJewels = gm()->getJewelCnt();
        name = gm()->getCurGameDataFileName();
        EXPECT_NE(name, previous) << "the new file is named at once";
        EXPECT_FALSE(fs::exists(gm()->getGameDataFullPath(name))) << "its write is held";
        EXPECT_EQ(settingsOnDisk(), settingsBefore) << "the settings on disk still name the file that is there";
        EXPECT_TRUE(fs::exists(gm()->getGameDataFullPath(previous)));
        // The game goes on before the disk does: what lands is still the turn end.
        clearBlocks();
        gm()->setJewelCnt(turnEndJewels + 100);
        step(5, kFrame);
        hold.release();
        saveQueue::drain();
    }
    EXPECT_EQ(withoutAngles(plainOf(gm()->getGameDataFullPath(name))), withoutAngles(turnEndText));
    const std::string settings = settingsOnDisk();
    EXPECT_EQ(namedGame(settings), name);
    EXPECT_NE(settings.find("\"JewelCnt\":" + std::to_string(turnEndJewels) + ","), std::string::npos) << settings;
    EXPECT_EQ(files(""), std::vector<std::string>{name}) << "the replaced file went after the settings";
}

TEST_F(TurnEndSaveTest, ASavePointWhoseFileFailsIsDroppedAndTheSettingsStayWhole) {
    startNewGame();
    ASSERT_TRUE(endTurn());
    saveQueue::drain();
    // A perfect turn with empty slots makes a save point: the batch writes the game file,
    // the save point's file, then the settings.
    int opens = 0;
    SafeFileWriter::setFaultHookForTesting([&opens](Step step, std::size_t) {
        SafeFileWriter::Fault f;
        if (step == Step::Open && ++opens == 2) f.errorNumber = ENOSPC;
        return f;
    });
    clearBlocks();
    {
        LogCapture log;
        ASSERT_TRUE(endTurn());
        EXPECT_TRUE(field()->getGameRecord().perfect >= 1u);
        saveQueue::drain();
        EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_TRUE(log.contains("[game] ") && log.contains("save point not saved"))
            << ::testing::PrintToString(log.lines());
    }
    SafeFileWriter::setFaultHookForTesting({});
    EXPECT_EQ(opens, 3) << "the game file, the failed save point, then the settings in place of the skipped ones";
    for (int slot = 0; slot < GameSettings::kSavePointCount; ++slot)
        EXPECT_TRUE(gm()->getSavePoint(slot).isEmpty()) << "slot " << slot;
    EXPECT_TRUE(files("p_").empty());
    const std::string settings = settingsOnDisk();
    EXPECT_EQ(settings.find("p_"), std::string::npos) << "no record names a missing file: " << settings;
    const std::string named = namedGame(settings);
    EXPECT_EQ(named, gm()->getCurGameDataFileName());
    EXPECT_TRUE(fs::exists(gm()->getGameDataFullPath(named)));
    EXPECT_TRUE(SaveGuard::isSavingAllowed()) << "a failed write stops nothing";
    // The next turn end cleans up what this one could not.
    ASSERT_TRUE(endTurn());
    saveQueue::drain();
    EXPECT_EQ(files(""), std::vector<std::string>{gm()->getCurGameDataFileName()});
}

TEST_F(TurnEndSaveTest, TheBackgroundAndEveryReadWaitForTheQueuedSaves) {
    startNewGame();
    AppDelegate app;
    using Wait = std::function<void()>;
    const std::pair<const char*, Wait> waits[] = {
        {"background", [&app] { app.applicationDidEnterBackground(); }},
        {"settings read", [] { infoFile::read(privateInfo::getFilePath()); }},
        {"game read",
         [] {
             gameSaveFile::Fields f;
             RefPtr<Node> container(Node::create());
             gameSaveFile::loadSavedGameData(gm()->getCurGameDataFullPath(), f, container.get());
             container->removeAllChildrenWithCleanup(true);
         }},
    };
    for (const auto& [what, wait] : waits) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(endTurn());
        // The report of the turn end's batch comes with the next frame at the earliest.
        ASSERT_GT(AsyncFileWriter::getInstance()->pendingBatches(), 0u);
        wait();
        EXPECT_EQ(AsyncFileWriter::getInstance()->pendingBatches(), 0u);
        EXPECT_EQ(namedGame(settingsOnDisk()), gm()->getCurGameDataFileName());
        EXPECT_TRUE(fs::exists(gm()->getCurGameDataFullPath()));
        app.applicationWillEnterForeground();
        step(1, kFrame);
    }
}

} // namespace
