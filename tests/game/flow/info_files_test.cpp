// privateinfo.dat and publicinfo.dat: their exact form, first start, server copies, a restart,
// damaged files and failed writes.
#include "_common/AESCipher.h"
#include "_common/JsonUtil.h"
#include "_common/LocalizeManager.h"
#include "_common/PathManager.h"
#include "_common/infoFileCodec.h"
#include "_common/saveQueue.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/SafeFileWriter.h"
#include "engine/platform/SaveGuard.h"
#include "game/flow/introScene.h"
#include "game/flow/privateInfo.h"
#include "game/flow/publicInfo.h"
#include "tests/game/flow/GameFlowFixture.h"
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// What the background writer still holds is part of what the game saved.
std::string readFile(const std::string& path) {
    // Waits for the queued writes, or the read could still see the file as it was before the last
    // save. A missing file reads as an empty string.
    saveQueue::drain();
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes straight to the path, past the game's own writer and its save checks, so that a test can
// plant damaged content.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Drains first as well, so that "not written" means that no write is still on its way.
bool exists(const std::string& path) {
    saveQueue::drain();
    return std::ifstream(path).good();
}

// The settings object as writeJsonData writes it, on one line.
std::string settingsJson() {
    // Comparing this text before and after a step compares all the written settings at once, so
    // tests need not check them field by field.
    rapidjson::StringBuffer buffer;
    GameSettings::Writer writer(buffer);
    writer.SetIndent(' ', 0);
    GameManager::getInstance()->writeJsonData(writer);
    return zipJson(buffer, false);
}

class InfoFiles : public GameFlowTest {
protected:
    void TearDown() override {
        // Cleared first, and here rather than in the test, because a test that stops at a failed
        // assertion would otherwise leave the faults on for the saves of later tests.
        qx::SafeFileWriter::setFaultHookForTesting(nullptr);
        GameFlowTest::TearDown();
    }
    // Settings a player could have after a while.
    void playAWhile() {
        gm()->setJewelCnt(1234);
        gm()->setHighScore(98765);
        gm()->setHighBall(77);
        gm()->setHighPerfect(12);
        gm()->setPlaySpeed(2.0);
        gm()->setFirstHelpClose(true);
        gm()->setRewardViewCnt(8);
        gm()->setConGameCenter(true);
        gm()->setSavePointIdx(2);
        gm()->setMaxParticleCnt(12);
        gm()->setCurGameDataFileName("20240505101010.dat");
        // The lambda is called on the spot to build the record for slot 0.
        gm()->setSavePointForTesting(0, [] {
            savePointData d;
            d.step = 40;
            d.score = 98765;
            d.perfect = 5;
            d.ballCnt = 77;
            d.gameDataFileName = "p_20240505101000.dat";
            return d;
        }());
    }
    static std::string privatePath() { return privateInfo::getFilePath(); }
    static std::string publicPath() { return publicInfo::getFilePath(); }
};

TEST_F(InfoFiles, BothLiveInTheConfigurationFolder) {
    const std::string config = PathManager::getInstance()->getConfigPath();
    // The names are joined to the folder without a separator, so the folder path has to end in
    // one.
    EXPECT_EQ(privatePath(), config + "privateinfo.dat");
    EXPECT_EQ(publicPath(), config + "publicinfo.dat");
}

TEST_F(InfoFiles, FirstStartKeepsTheDefaultsAndTheFirstSaveCreatesTheFile) {
    const std::string defaults = settingsJson();
    privateInfo().load();
    EXPECT_EQ(settingsJson(), defaults);
    EXPECT_FALSE(exists(privatePath())) << "loading writes nothing";

    playAWhile();
    gm()->saveAllData();
    const std::string content = readFile(privatePath());
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.back(), '\n');
    // The first character that is not a hex digit must be the last one of the file, which the line
    // above showed to be the newline.
    EXPECT_EQ(content.find_first_not_of("0123456789abcdef"), content.size() - 1) << "lowercase hex, one line";
    EXPECT_EQ(AESDecryptWithDevice(content), "{\"D\":" + settingsJson() + "}");
}

TEST_F(InfoFiles, SettingsSurviveARestart) {
    playAWhile();
    const std::string before = settingsJson();
    ASSERT_TRUE(privateInfo().save());
    gm()->resetForTesting(); // a new process: every setting at its default
    // Guards the test itself: if the reset left the settings as they were, the comparison after
    // the load would prove nothing.
    ASSERT_NE(settingsJson(), before);
    privateInfo().load();
    gm()->setMaxParticleCnt(12); // the only field a load changes: +2 (14) on the way in
    EXPECT_EQ(settingsJson(), before);
}

// An empty copy means that the server has nothing yet. It counts as success, and even with saving
// asked for it must not create a file.
TEST_F(InfoFiles, EmptyServerCopyIsAcceptedAndWritesNothing) {
    EXPECT_TRUE(privateInfo().resetData("", true));
    EXPECT_FALSE(exists(privatePath()));
    EXPECT_TRUE(publicInfo().resetData("", true));
    EXPECT_FALSE(exists(publicPath()));
}

TEST_F(InfoFiles, NullSettingsWithSaveRewriteTheFileFromTheCurrentSettings) {
    playAWhile();
    // The file on disk says 5 while the settings in memory say 1234; afterwards the file must hold
    // the settings from memory, which shows that it was rewritten and not merely kept.
    writeFile(privatePath(), AESEncryptWithDevice(R"({"D":{"JewelCnt":5}})") + "\n");
    const std::string before = settingsJson();
    EXPECT_TRUE(privateInfo().resetData(R"({"D":null})", true));
    EXPECT_EQ(settingsJson(), before) << "no setting changes";
    EXPECT_EQ(AESDecryptWithDevice(readFile(privatePath())), "{\"D\":" + before + "}");
}

TEST_F(InfoFiles, AServerCopyReplacesTheSettingsAndIsSavedOnlyWhenAsked) {
    playAWhile();
    // With false the copy changes only the settings in memory; the file appears after the next
    // call, which passes true.
    EXPECT_TRUE(privateInfo().resetData(R"({"D":{"JewelCnt":5,"HighScore":6}})", false));
    EXPECT_EQ(gm()->getJewelCnt(), 5u);
    EXPECT_EQ(gm()->getHighScore(), 6u);
    EXPECT_EQ(gm()->getHighBall(), 0u) << "a missing key resets its field";
    EXPECT_FALSE(exists(privatePath()));
    EXPECT_TRUE(privateInfo().resetData(R"({"D":{"JewelCnt":9}})", true));
    EXPECT_EQ(AESDecryptWithDevice(readFile(privatePath())), "{\"D\":" + settingsJson() + "}");
    // Without "D" nothing is taken and nothing written.
    const std::string file = readFile(privatePath());
    // Valid JSON without settings is no error: the result is true, the jewel count stays at 9 and
    // the file keeps its bytes. That differs from a null "D", which does rewrite the file.
    EXPECT_TRUE(privateInfo().resetData(R"({"X":{"JewelCnt":1}})", true));
    EXPECT_TRUE(privateInfo().resetData("[1,2]", true));
    EXPECT_EQ(gm()->getJewelCnt(), 9u);
    EXPECT_EQ(readFile(privatePath()), file);
}

TEST_F(InfoFiles, ABadServerCopyIsRefusedAndTheLocalFileStays) {
    playAWhile();
    ASSERT_TRUE(privateInfo().save());
    const std::string file = readFile(privatePath());
    const std::string before = settingsJson();
    // Created after the save, so it counts only the lines of the five refusals.
    qx::test::LogCapture log;
    // Two texts that do not parse and three whose "D" has the wrong type. Settings, file and log
    // are checked after each, so a copy taken in part would show.
    for (const char* text : {"{\"D\":", "not json", "{\"D\":5}", "{\"D\":\"text\"}", "{\"D\":[1]}"}) {
        EXPECT_FALSE(privateInfo().resetData(text, true)) << text;
        EXPECT_EQ(settingsJson(), before) << text;
        EXPECT_EQ(readFile(privatePath()), file) << text;
    }
    EXPECT_EQ(log.lines().size(), 5u) << "one line each";
}

TEST_F(InfoFiles, PublicInfoAlwaysHoldsAnEmptyObject) {
    // Whatever "D" holds, the file written is the fixed {"D":{}}, so nothing the server sends in
    // it is kept.
    EXPECT_TRUE(publicInfo().resetData(R"({"D":{"secret":1,"more":[1,2,3]}})", true));
    EXPECT_EQ(AESDecryptWithDevice(readFile(publicPath())), R"({"D":{}})");
    EXPECT_EQ(readFile(publicPath()).back(), '\n');
    // The file from the first call has to go, or the check below could not tell "not written" from
    // "written earlier".
    std::remove(publicPath().c_str());
    EXPECT_TRUE(publicInfo().resetData(R"({"E":1})", true));
    EXPECT_FALSE(exists(publicPath())) << "no \"D\": not written";
    // Covers the refusal, the save and the load together: the one line expected at the end belongs
    // to the refusal, so reading its own file adds none.
    qx::test::LogCapture log;
    EXPECT_FALSE(publicInfo().resetData("{oops", true));
    EXPECT_FALSE(exists(publicPath()));
    ASSERT_TRUE(publicInfo().save());
    publicInfo().load(); // reads its own file without complaint
    EXPECT_EQ(log.lines().size(), 1u);
}

// A file that is there but cannot be taken loads nothing, and is never replaced: the settings
// stay at their defaults, one line names the file, and saving stops for the run.
TEST_F(InfoFiles, DamagedFilesLeaveTheDefaultsAndAreNeverReplaced) {
    const std::string good = AESEncryptWithDevice(R"({"D":{"JewelCnt":500}})") + "\n";
    // Brackets nested 100000 deep, correctly encrypted, so the text gets as far as the parser. It
    // must be refused as invalid JSON rather than exhaust the stack.
    const std::string nested = "{\"D\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    std::string binary;
    // 131 is odd, so each run of 256 steps yields every byte value once, zero bytes and line
    // breaks included.
    for (int i = 0; i < 4096; ++i)
        binary.push_back(char((i * 131 + 7) % 256));
    // A case plants either content or, if make is set, something that is no regular file. The
    // expected text must appear in the one log line. "last block cut" drops 9 characters, the
    // newline and 8 hex digits, which is 4 bytes of the encrypted data.
    struct Case {
        const char* what;
        std::string content;
        const char* expected;
        void (*make)(const std::string& path) = nullptr; // instead of content
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "privateinfo.dat"},
        {"last block cut", good.substr(0, good.size() - 9), "privateinfo.dat"},
        {"garbage text", "this is not a settings file at all\n", "privateinfo.dat"},
        {"binary", binary, "privateinfo.dat"},
        {"another installation's key", AESEncrypt(R"({"D":{"JewelCnt":500}})", "Otherkey") + "\n", "privateinfo.dat"},
        {"plain JSON", R"({"D":{"JewelCnt":500}})", "privateinfo.dat"},
        {"deeply nested", AESEncryptWithDevice(nested) + "\n", "not valid JSON"},
        {"settings not an object", AESEncryptWithDevice(R"({"D":500})") + "\n", "not an object"},
        {"no settings", AESEncryptWithDevice(R"({"X":{"JewelCnt":500}})") + "\n", "holds no settings object"},
        {"null settings", AESEncryptWithDevice(R"({"D":null})") + "\n", "holds no settings object"},
        {"not an object at all", AESEncryptWithDevice("[1,2]") + "\n", "holds no settings object"},
        {"empty (the writer never leaves one)", "", "is empty"},
        {"larger than an info file can be", std::string(infoFile::kMaxFileBytes + 1, 'a'), "bytes, more than"},
        {"a FIFO", "", "FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a folder", "", "folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a symbolic link to a good copy", "", "symbolic link",
         [](const std::string& p) {
             // The link leads to a file that would load, so this case can fail only because the
             // path is a link.
             writeFile(p + ".copy", AESEncryptWithDevice(R"({"D":{"JewelCnt":500}})") + "\n");
             ASSERT_EQ(::symlink((p + ".copy").c_str(), p.c_str()), 0);
         }},
    };
    const std::string defaults = settingsJson();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has switched saving off for the run, and without this reset that would
        // carry over and hide a fault in the next one.
        qx::SaveGuard::resetForTesting(); // each case is a start of its own
        gm()->resetForTesting();
        std::filesystem::remove_all(privatePath());
        if (c.make) {
            c.make(privatePath());
        } else {
            writeFile(privatePath(), c.content);
        }
        // Taken from the path itself without following links, so the symbolic link counts as a
        // link and is left out of the content comparison.
        const auto kind = std::filesystem::symlink_status(privatePath()).type();
        // Only a regular file is read here: opening the FIFO with no writer at the other end would
        // block the test.
        const std::string before = kind == std::filesystem::file_type::regular ? readFile(privatePath()) : "";
        qx::test::LogCapture log;
        privateInfo().load();
        EXPECT_EQ(settingsJson(), defaults);
        ASSERT_EQ(log.lines().size(), 1u) << "one line";
        EXPECT_TRUE(log.contains("'" + privatePath() + "'") && log.contains(c.expected)) << log.lines()[0];
        EXPECT_FALSE(qx::SaveGuard::isSavingAllowed());
        // The game goes on; nothing it saves replaces the file.
        gm()->setJewelCnt(1);
        EXPECT_FALSE(privateInfo().save());
        EXPECT_FALSE(gm()->saveAllData());
        // A save that replaced the FIFO, the folder or the link would leave a regular file, so the
        // kind is compared for those cases too.
        EXPECT_EQ(std::filesystem::symlink_status(privatePath()).type(), kind);
        if (kind == std::filesystem::file_type::regular) {
            EXPECT_EQ(readFile(privatePath()), before);
        }
        EXPECT_EQ(log.lines().size(), 1u) << "the refused saves say nothing more";
        std::filesystem::remove_all(privatePath());
        // Exists only in the link case; removing a path that is not there is no error.
        std::filesystem::remove(privatePath() + ".copy");
    }
    // A missing file is a first start, without complaint, and the first save creates it.
    qx::SaveGuard::resetForTesting();
    gm()->resetForTesting();
    qx::test::LogCapture log;
    // A missing file must not be taken for a damaged one: the defaults stay, nothing is logged and
    // saving remains allowed.
    privateInfo().load();
    EXPECT_EQ(settingsJson(), defaults);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(qx::SaveGuard::isSavingAllowed());
    // The good file does load (the cases above fail for their damage, not for the set-up).
    writeFile(privatePath(), good);
    privateInfo().load();
    EXPECT_EQ(gm()->getJewelCnt(), 500u);
}

TEST_F(InfoFiles, AFailedWriteIsReportedOnceAndKeepsThePreviousFile) {
    playAWhile();
    ASSERT_TRUE(privateInfo().save());
    const std::string file = readFile(privatePath());
    // Makes the settings differ from the saved file, so that a write that slipped through would
    // change its bytes.
    gm()->setJewelCnt(1);
    using Step = qx::SafeFileWriter::Step;
    for (Step failing : {Step::Open, Step::Write, Step::Sync, Step::Rename}) {
        // Reports a full disk at the one step under test and lets the others pass, so each pass
        // breaks the write at a different point.
        qx::SafeFileWriter::setFaultHookForTesting([failing](Step step, std::size_t) {
            return step == failing ? qx::SafeFileWriter::Fault{ENOSPC} : qx::SafeFileWriter::Fault{};
        });
        qx::test::LogCapture log;
        EXPECT_FALSE(privateInfo().save());
        // Two more saves after the failed one: three attempts per step must still give a single
        // log line.
        gm()->saveAllData(); // the game goes on
        gm()->saveAllData();
        // Lets queued writes run into the fault before the lines are counted.
        saveQueue::drain();
        EXPECT_EQ(log.lines().size(), 1u) << "one line per cause, however often it recurs";
        EXPECT_EQ(readFile(privatePath()), file) << "the old file stays whole";
    }
    EXPECT_TRUE(qx::SaveGuard::hadProblems());
    EXPECT_TRUE(qx::SaveGuard::isSavingAllowed()) << "a failed write stops nothing: the next may succeed";
    qx::SafeFileWriter::setFaultHookForTesting(nullptr);
    // With the fault gone the same save goes through, and the reload below returns the 1 that
    // could not be written before.
    EXPECT_TRUE(privateInfo().save());
    gm()->resetForTesting();
    privateInfo().load();
    EXPECT_EQ(gm()->getJewelCnt(), 1u);
}

// The start-up scene loads the settings (through the server client's user record, once per
// run) and applies the language with the run report, before any screen shows.
TEST_F(InfoFiles, TheStartUpSceneLoadsTheSettingsAndAppliesTheLanguage) {
    writeFile(privatePath(), AESEncryptWithDevice(R"({"D":{"JewelCnt":42,"lang":"ja","MaxParticleCnt":11}})") + "\n");
    qx::Engine::getInstance()->runWithScene(introScene::createScene());
    // Checked before any frame is stepped: the settings are already loaded once the scene runs,
    // and the budget is raised by 2, from 11 to 13.
    EXPECT_EQ(gm()->getJewelCnt(), 42u);
    EXPECT_EQ(gm()->getMaxParticleCnt(), 13);
    step(3);
    // A second start-up scene in the same run loads nothing again: the particle budget is
    // raised once, and the continue file is not deleted a second time.
    gm()->setContinueGameDataFileName("c_1.dat");
    // Planted after the first start-up, so a second load that deleted the continue file would be
    // caught below.
    writeFile(gm()->getContinueGameDataFullPath(), "kept");
    qx::Engine::getInstance()->runWithScene(introScene::createScene());
    step(3);
    EXPECT_EQ(gm()->getMaxParticleCnt(), 13);
    EXPECT_TRUE(exists(gm()->getContinueGameDataFullPath()));
    EXPECT_EQ(gm()->getSelectedLanguage(), "ja");
    EXPECT_EQ(gm()->getCurLanguageStr(), "ja");
    // 100 * 0.878: the Japanese factor is in force, so the language was applied and not merely
    // stored.
    EXPECT_FLOAT_EQ(gm()->getFontSize(100), 87.8f);
    LocalizeManager* texts = LocalizeManager::getInstance();
    EXPECT_EQ(texts->getLanguageType(), PelrikLanguageType::Japanese);
    EXPECT_TRUE(texts->hasString("TEXT_PLAY")) << "the game's table was added before the texts were read";
}

} // namespace
