// Hostile saved games through the play field's loader (gameSaveFile::loadSavedGameData and
// gameSaveFile::makeFromJsonData) on a headless engine: raw bytes (first byte even) or text
// encrypted under the game key as a real save is (first byte odd). Whatever loads stays
// within what a real field holds, and the field then runs a few frames.
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/scene/Scene.h"
#include "game/flow/GameManager.h"
#include "game/flow/mainScene.h"
#include "game/gameLayer.h"
#include "game/gameSaveFile.h"
#include "game/physicsManager.h"
#include "game/spBlockBase.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <fstream>

namespace {

// Each input runs in the same process as the one before it, so the engine, the scene's state, the
// manager and the physics world are all reset before the new scene is created. The single frame at
// the end runs the scene once before a game is started on it.
void runMainScene() {
    qx::Engine* e = qx::Engine::getInstance();
    e->reset();
    e->getView()->setFrameSize(qx::Size(640, 1136));
    e->getView()->setDesignResolution(qx::Size(640, 1136));
    mainScene::resetForTesting();
    GameManager::getInstance()->resetForTesting();
    physicsManager::getInstance()->resetForTesting();
    qx::Scene* scene = mainScene::createScene();
    FUZZ_CHECK(scene != nullptr);
    e->runWithScene(scene);
    e->stepFrame(1.f / 60.f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The field's labels need the generated fonts (run_fuzzers.sh finds a build's resources).
    const char* resources = std::getenv("QUILLIX_RESOURCES");
    // A missing fonts folder stops the run with exit code 1 before any input, so a wrong setup is
    // not reported as a finding about a saved game.
    if (!resources || !std::filesystem::exists(std::filesystem::path(resources) / "fonts")) {
        std::fprintf(stderr, "save_game_fuzz needs QUILLIX_RESOURCES: a build's generated resources folder\n");
        std::exit(1);
    }
    fuzz::setUp();
    qx::seedRandom(7);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    runMainScene();
    GameManager* gm = GameManager::getInstance();
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = gm->getGameDataFullPath("20260101000000.dat");
    {
        // The name is the same for every input, so trunc replaces the previous save. The enclosing
        // block closes the stream, which puts all the bytes in the file before startGame reads it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (data[0] % 2)
            out << AESEncrypt(rest, CipherKeys::getAppEncKey()) << '\n';
        else
            out << rest;
    }
    if (gm->getCurScene() != SCENE_MAIN) gm->changeScene(SCENE_MAIN, false);
    qx::AutoreleasePool::drain();
    gm->startGame(-1, path);
    const gameLayer* field = gm->getGameLayer();
    // A save that is refused must still leave a play field, so this holds for every input.
    FUZZ_CHECK(field != nullptr);
    const savePointData& record = field->getGameRecord();
    FUZZ_CHECK(int(record.ballCnt) >= 0 && int(record.ballCnt) <= GameSettings::kMaxBallCnt);
    const rowGenerator::Counters& rows = field->getRows().getCounters();
    for (int pending :
         {rows.pendingBoxes, rows.pendingTriangles, rows.pendingMoreBalls, rows.pendingDiamonds, rows.pendingBombs})
        FUZZ_CHECK(pending >= 0 && pending <= gameSaveFile::kMaxSavedCount);
    // Only a resumed field is held to the limits for saved blocks. The inner loop stops below i
    // and so compares each pair once: three blocks give (1,0), (2,0) and (2,1).
    if (field->isResumed()) {
        FUZZ_CHECK(spBlockBase::_blockList.size() <= std::size_t(gameSaveFile::kMaxSavedBlocks));
        for (std::size_t i = 0; i < spBlockBase::_blockList.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                FUZZ_CHECK(spBlockBase::_blockList[i]->getTargetPosition().distance(
                               spBlockBase::_blockList[j]->getTargetPosition()) >= gameSaveFile::kMinSavedBlockSpacing);
    }
    for (int frame = 0; frame < 3; ++frame)
        qx::Engine::getInstance()->stepFrame(1.f / 60.f);
    // The reset comes before the drain, so that what the scene gives up is released here and does
    // not reach the next input.
    qx::Engine::getInstance()->reset();
    qx::AutoreleasePool::drain();
    return 0;
}
