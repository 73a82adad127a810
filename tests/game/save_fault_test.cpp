// Saving a turn while the file writer fails (no space, I/O errors, short writes) at each of
// its steps, for the game file, the settings file or both: the failure is reported once, the
// previous files stay whole, and the next start continues the last turn that was saved.
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "_common/PathManager.h"
#include "_common/saveQueue.h"
#include "engine/platform/SafeFileWriter.h"
#include "engine/platform/SaveGuard.h"
#include "game/flow/privateInfo.h"
#include "tests/game/GameFieldFixture.h"
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx;
using qx::test::LogCapture;
namespace fs = std::filesystem;
using Step = SafeFileWriter::Step;

namespace {

// What the background writer still holds is part of what the game saved.
std::string readAll(const std::string& path) {
    saveQueue::drain();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Fault {
    std::string what;
    int file;               // which write of the turn end: 0 the game file, 1 the settings file, -1 every one
    Step step;              // the failing step (without shortBytes)
    int errorNumber;        // 0: none
    std::size_t shortBytes; // > 0: every write() call is cut to this; with errorNumber the second one fails
    bool turnSaved;         // the faulted turn is what the next start continues
};

std::vector<Fault> faults() {
    const Step steps[] = {Step::Open, Step::Write, Step::Sync, Step::Close, Step::Rename, Step::SyncFolder};
    std::vector<Fault> out;
    for (int file : {0, 1})
        for (Step step : steps)
            for (int e : {ENOSPC, EIO})
                out.push_back({std::string(file ? "settings " : "game ") + SafeFileWriter::stepName(step) + " " +
                                   (e == EIO ? "EIO" : "ENOSPC"),
                               file, step, e, 0,
                               // A failed folder fsync comes after the rename: the settings naming
                               // the new game file are in place (the game file's own is removed).
                               file == 1 && step == Step::SyncFolder});
    out.push_back({"game: a short write, then no space", 0, Step::Write, ENOSPC, 100, false});
    out.push_back({"settings: a short write, then no space", 1, Step::Write, ENOSPC, 100, false});
    out.push_back({"game: only short writes", 0, Step::Write, 0, 7, true});
    out.push_back({"disk full: every file", -1, Step::Write, ENOSPC, 0, false});
    return out;
}

class SaveFaultTest : public GameFieldTest {
protected:
    void TearDown() override {
        SafeFileWriter::setFaultHookForTesting({});
        GameFieldTest::TearDown();
    }
    static std::string plainOf(const std::string& name) {
        return AESDecrypt(readAll(gm()->getGameDataFullPath(name)), CipherKeys::getAppEncKey());
    }
    bool endTurn() {
        const std::uint64_t phases = field()->getAimingPhases();
        field()->touchReadyWithDelay(0.1f);
        const bool ended =
            runUntil([phases] { return field()->getAimingPhases() > phases || field()->isGameOver(); }, 600);
        saveQueue::drain(); // with the reports, and what their failures queue
        return ended;
    }
    static std::vector<std::string> files(const std::string& folder, const std::string& part) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string n = e.path().filename().string();
            if (n.find(part) != std::string::npos) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // A start of the program: the settings as the disk has them, the field they name.
    static void restart() {
        gm()->changeScene(SCENE_MAIN, false);
        gm()->resetSettingsToDefaults();
        privateInfo().load();
        const std::string path = gm()->getCurGameDataFullPath();
        ASSERT_FALSE(path.empty()) << "the settings name a game";
        gm()->startGame(gm()->getSavePointIdx(), path);
        ASSERT_NE(field(), nullptr);
        saveQueue::drain(); // the continued field saved itself at once
    }
};

TEST_F(SaveFaultTest, AFailedSaveKeepsTheLastSavedTurnForTheNextStart) {
    for (const Fault& c : faults()) {
        SCOPED_TRACE(c.what);
        SafeFileWriter::setFaultHookForTesting({});
        qx::SaveGuard::resetForTesting(); // each case is a run of its own
        fs::remove_all(PathManager::getInstance()->getDocumentPath());
        gm()->resetForTesting();
        runMainScene();
        gm()->startGame(-1, "");
        ASSERT_TRUE(runUntil([] { return field()->isAiming(); }, 600));
        ASSERT_TRUE(endTurn());
        // The harness: a turn end writes the game file, then the settings file.
        int opens = 0;
        SafeFileWriter::setFaultHookForTesting([&opens](Step step, std::size_t) {
            opens += step == Step::Open;
            return SafeFileWriter::Fault{};
        });
        ASSERT_TRUE(endTurn());
        ASSERT_EQ(opens, 2);
        const std::string previous = gm()->getCurGameDataFileName();
        const std::string previousText = plainOf(previous);

        int file = -1, writes = 0;
        SafeFileWriter::setFaultHookForTesting([&](Step step, std::size_t) {
            if (step == Step::Open) {
                ++file;
                writes = 0;
            }
            SafeFileWriter::Fault f;
            if (c.file >= 0 && file != c.file) return f;
            if (c.shortBytes) {
                if (step != Step::Write) return f;
                if (c.errorNumber && ++writes > 1)
                    f.errorNumber = c.errorNumber;
                else
                    f.maxBytes = c.shortBytes;
            } else if (step == c.step) {
                f.errorNumber = c.errorNumber;
            }
            return f;
        });
        {
            LogCapture log;
            ASSERT_TRUE(endTurn());
            SafeFileWriter::setFaultHookForTesting({});
            int gameLines = 0;
            for (const std::string& line : log.lines())
                gameLines += line.starts_with("[game] ");
            const bool gameFails = c.file != 1 && !c.turnSaved;
            const bool settingsFail = c.file != 0;
            EXPECT_EQ(gameLines, gameFails ? 1 : 0) << ::testing::PrintToString(log.lines());
            EXPECT_EQ(log.lines().size(), std::size_t(gameFails + settingsFail)) << "one line per failed file";
            if (gameFails) {
                EXPECT_TRUE(log.contains("game not saved, the previous save stays"));
            }
        }
        const std::string current = gm()->getCurGameDataFileName();
        if (c.file != 1 && !c.turnSaved) {
            EXPECT_EQ(current, previous) << "the failed file is not named";
        } else {
            EXPECT_NE(current, previous);
        }
        const std::string expected = c.turnSaved ? plainOf(current) : previousText;
        if (!c.turnSaved || c.file == 1) {
            EXPECT_EQ(plainOf(previous), previousText) << "the settings on disk may still name it: untouched";
        }
        const std::string document = PathManager::getInstance()->getDocumentPath();
        EXPECT_TRUE(files(document, ".tmp-").empty());
        EXPECT_TRUE(files(PathManager::getInstance()->getConfigPath(), ".tmp-").empty());
        if (c.file != 1 && !c.turnSaved) {
            EXPECT_EQ(files(document, ".dat"), std::vector<std::string>{previous}) << "no file of the failed save";
        }

        restart();
        ASSERT_TRUE(field()->isResumed());
        EXPECT_EQ(field()->makeSaveGameText(), expected) << "the turn the next start continues";
        EXPECT_TRUE(fs::exists(gm()->getCurGameDataFullPath()));
        // Without faults the next turn saves, and the files it replaced go.
        const std::string resumedFrom = gm()->getCurGameDataFileName();
        ASSERT_TRUE(endTurn());
        EXPECT_NE(gm()->getCurGameDataFileName(), resumedFrom);
        EXPECT_EQ(files(document, ".dat"), std::vector<std::string>{gm()->getCurGameDataFileName()})
            << "no file is left that nothing names";
    }
}

} // namespace
