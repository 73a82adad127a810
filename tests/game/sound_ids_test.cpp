// The table of the game's sounds: one id per sound, a file the build makes for each, and
// their registration at start-up.
#include "_common/SoundManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "game/SoundIds.h"
#include "game/flow/gameCustomizeInfo.h"
#include "tests/support/TestSupport.h"
#include <set>
#include <string>

namespace {

class SoundIdsTest : public qx::test::EngineTest {
protected:
    // The sound switches live in the stored settings of the data folder.
    void SetUp() override {
        EngineTest::SetUp();
        qx::FileUtils::getInstance()->setWritablePath(dataDir.path());
    }
    void TearDown() override {
        EngineTest::TearDown();
        qx::FileUtils::getInstance()->setWritablePath("");
    }
    // As a member it outlives TearDown, so the folder object is still there while the writable
    // path is set back.
    qx::test::TempDir dataDir;
};

TEST_F(SoundIdsTest, EverySoundHasItsOwnIdAndFile) {
    std::set<int> ids;
    std::set<std::string> files;
    for (const SoundIds::Sound& s : SoundIds::kAll) {
        EXPECT_TRUE(ids.insert(s.id).second) << "id " << s.id << " twice";
        EXPECT_TRUE(files.insert(s.file).second) << s.file << " twice";
    }
    EXPECT_EQ(ids.count(SoundIds::kGameBgm), 1u);
    // The effect ids must run without a gap from kClick to kBombTouch. An id added beyond
    // kBombTouch is not covered until this bound is moved.
    for (int id = SoundIds::kClick; id <= SoundIds::kBombTouch; ++id)
        EXPECT_EQ(ids.count(id), 1u) << "effect " << id << " is not in the table";
}

TEST_F(SoundIdsTest, EveryFileIsAmongTheBuiltResources) {
    for (const SoundIds::Sound& s : SoundIds::kAll)
        EXPECT_TRUE(qx::FileUtils::getInstance()->isFileExist(s.file)) << s.file << " (id " << s.id << ")";
}

TEST_F(SoundIdsTest, TheGameRegistersEverySoundPreloadedAndEachPlaysItsFile) {
    SoundManager* sound = SoundManager::getInstance();
    sound->resetForTesting();
    qx::AudioEngine* audio = qx::AudioEngine::getInstance();
    // Created before the registration so that anything logged during it is captured.
    qx::test::LogCapture log;
    gameCustomizeInfo().initAudioResource();
    // The message is built just on failure, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    for (const SoundIds::Sound& s : SoundIds::kAll) {
        if (s.id == SoundIds::kGameBgm) {
            // The music is checked directly after the call, through the engine's music state; the
            // effects below are checked through the play log, after a step.
            sound->playBgm(s.id, true);
            EXPECT_EQ(audio->getBackgroundMusicName(), s.file);
            EXPECT_EQ(audio->getBackgroundMusicState(), qx::AudioEngine::State::Playing);
            EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
            continue;
        }
        EXPECT_TRUE(sound->isEffectPreloaded(SoundManager::EFFECT_NORMAL, s.id)) << s.id;
        EXPECT_FALSE(sound->isEffectRegistered(SoundManager::EFFECT_GAME, s.id)) << s.id << " is a normal effect";
        // Emptied for each sound, so that the single entry expected below can come from this
        // effect alone.
        audio->clearPlayLog();
        sound->playEffect(SoundManager::EFFECT_NORMAL, s.id);
        step();
        ASSERT_EQ(audio->getPlayLog().size(), 1u) << s.id;
        EXPECT_EQ(audio->getPlayLog().back().name, s.file);
    }
    // The manager is shared, so the sounds registered here are not left to the next test.
    sound->resetForTesting();
}

} // namespace
