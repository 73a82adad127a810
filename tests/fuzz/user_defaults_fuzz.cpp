// A damaged settings database (UserDefault.sqlite of hostile bytes) through UserDefaults:
// reads give a value or the default, a usable file takes a set, and a value set afterwards
// reads back wherever it was kept (the file, or memory once a damaged file stopped saving).
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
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
    qx::SaveGuard::resetForTesting();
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
    // Opening and reading decide whether the file is usable; a write may still find damage.
    const bool usable = qx::SaveGuard::isSavingAllowed();
    const bool stored = defaults->setStringForKey("fuzz.key", value);
    // Wherever a set was kept (the file, or memory once saving stopped) it reads back.
    if (stored) FUZZ_CHECK(defaults->getStringForKey("fuzz.key") == value);
    if (usable && qx::SaveGuard::isSavingAllowed()) {
        FUZZ_CHECK(stored);
        FUZZ_CHECK(defaults->deleteValueForKey("fuzz.key"));
        FUZZ_CHECK(!defaults->hasKey("fuzz.key"));
    }
    (void)defaults->flush();
    defaults->resetForTesting();
    qx::SaveGuard::resetForTesting();
    qx::FileUtils::getInstance()->setWritablePath(fuzz::scratchFolder() + "/");
    fs::remove_all(folder, ignored);
    return 0;
}
