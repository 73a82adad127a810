// A damaged settings database (UserDefault.sqlite of hostile bytes) through UserDefaults:
// reads give a value or the default, and a value set afterwards reads back, whether the
// damaged file was set aside for a new database or the settings went to memory.
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qx::UserDefaults* defaults = qx::UserDefaults::getInstance();
    defaults->resetForTesting();
    const fs::path folder = fs::path(fuzz::scratchFolder()) / "db";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    qx::FileUtils::getInstance()->setWritablePath(folder.string() + "/");
    {
        std::ofstream out(folder / qx::UserDefaults::kFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    for (const char* key : {"uid", "PTEXT", "", "a\0b", "InitBallCnt"}) {
        (void)defaults->getStringForKey(key, "fallback");
        (void)defaults->getIntegerForKey(key, 3);
        (void)defaults->getDoubleForKey(key, 3);
        (void)defaults->getBoolForKey(key, true);
        (void)defaults->hasKey(key);
    }
    const std::string value("v\0alue", 6);
    const bool stored = defaults->setStringForKey("fuzz.key", value);
    FUZZ_CHECK(stored);
    FUZZ_CHECK(defaults->getStringForKey("fuzz.key") == value);
    FUZZ_CHECK(defaults->deleteValueForKey("fuzz.key"));
    FUZZ_CHECK(!defaults->hasKey("fuzz.key"));
    (void)defaults->flush();
    defaults->resetForTesting();
    qx::FileUtils::getInstance()->setWritablePath(fuzz::scratchFolder() + "/");
    fs::remove_all(folder, ignored);
    return 0;
}
