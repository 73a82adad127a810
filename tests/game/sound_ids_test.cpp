// The table of the game's sounds: one id per sound, and a file the build makes for each.
#include "engine/platform/FileUtils.h"
#include "game/SoundIds.h"
#include "tests/support/TestSupport.h"
#include <set>
#include <string>

namespace {

class SoundIdsTest : public qx::test::EngineTest {};

TEST_F(SoundIdsTest, EverySoundHasItsOwnIdAndFile) {
    std::set<int> ids;
    std::set<std::string> files;
    for (const SoundIds::Sound& s : SoundIds::kAll) {
        EXPECT_TRUE(ids.insert(s.id).second) << "id " << s.id << " twice";
        EXPECT_TRUE(files.insert(s.file).second) << s.file << " twice";
    }
    EXPECT_EQ(ids.count(SoundIds::kGameBgm), 1u);
    for (int id = SoundIds::kClick; id <= SoundIds::kBombTouch; ++id)
        EXPECT_EQ(ids.count(id), 1u) << "effect " << id << " is not in the table";
}

TEST_F(SoundIdsTest, EveryFileIsAmongTheBuiltResources) {
    for (const SoundIds::Sound& s : SoundIds::kAll)
        EXPECT_TRUE(qx::FileUtils::getInstance()->isFileExist(s.file)) << s.file << " (id " << s.id << ")";
}

} // namespace
