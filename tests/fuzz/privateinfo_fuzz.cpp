// Hostile settings files through privateInfo::load: raw bytes (first byte even), or JSON text
// encrypted under the device key as a real file would be (first byte odd). Whatever loads
// must stay within the game's ranges, be saved again, and load back to the same settings.
#include "_common/JsonUtil.h"
#include "engine/platform/SaveGuard.h"
#include "game/flow/GameSettings.h"
#include "game/flow/privateInfo.h"
#include "game/flow/skinManager.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <fstream>

namespace {

class FuzzSettings : public GameSettings {};

FuzzSettings& settings() {
    static FuzzSettings s;
    return s;
}

std::string jsonOf(const GameSettings& s) {
    rapidjson::StringBuffer buffer;
    GameSettings::Writer writer(buffer);
    s.writeJsonData(writer);
    FUZZ_CHECK(writer.IsComplete());
    return buffer.GetString();
}

} // namespace

// The settings that privateinfo.dat holds (GameManager's in the game).
GameSettings& persistedGameSettings() { return settings(); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    {
        std::ofstream out(privateInfo::getFilePath(), std::ios::binary | std::ios::trunc);
        if (data[0] % 2)
            out << AESEncryptWithDevice(rest) << '\n';
        else
            out << rest;
    }
    GameSettings& s = settings();
    s.resetSettingsToDefaults();
    qx::SaveGuard::resetForTesting(); // every input is a start of its own
    privateInfo().load();
    // A damaged file stops saving; the codec's round trip is checked all the same.
    qx::SaveGuard::resetForTesting();

    FUZZ_CHECK(s.getInitBallCnt() >= 1);
    FUZZ_CHECK(s.getPlaySpeed() >= 1.0 && s.getPlaySpeed() <= 2.0);
    FUZZ_CHECK(s.getSavePointIdx() >= -1 && s.getSavePointIdx() < GameSettings::kSavePointCount);
    FUZZ_CHECK(skinManager::getInstance()->getCurSkinNo() >= 0 &&
               skinManager::getInstance()->getCurSkinNo() < skinManager::kSkinCount);
    FUZZ_CHECK(s.getMaxParticleCnt() >= GameSettings::kMinParticleCnt &&
               s.getMaxParticleCnt() <= GameSettings::kMaxParticleCnt);
    for (const std::string& name : {s.getCurGameDataFileName(), s.getContinueGameDataFileName()})
        FUZZ_CHECK(name.find('/') == std::string::npos);

    // Saved and loaded again, the settings are the same (the particle budget gains its 2).
    const int particles = s.getMaxParticleCnt();
    const std::string loaded = jsonOf(s);
    FUZZ_CHECK(privateInfo().save());
    s.resetSettingsToDefaults();
    privateInfo().load();
    FUZZ_CHECK(s.getMaxParticleCnt() == std::min(particles + 2, int(GameSettings::kMaxParticleCnt)));
    s.setMaxParticleCnt(particles);
    FUZZ_CHECK(jsonOf(s) == loaded);
    return 0;
}
