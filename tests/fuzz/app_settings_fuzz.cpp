// Hostile settings.json text through AppSettings: a load either fails (and keeps nothing) or
// every getter answers with its kind, and a file on disk reads the same as the text.
#include "engine/platform/AppSettings.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <fstream>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qx::AppSettings* settings = qx::AppSettings::getInstance();
    const bool loaded = settings->loadFromString(text, "fuzz settings");
    FUZZ_CHECK(loaded == settings->isLoaded());
    if (!loaded) FUZZ_CHECK(settings->size() == 0);
    const std::size_t entries = settings->size();
    for (const char* key : {"app.passPhrase", "app", "a", "a.b", "", ".", "a..b", "http.timeout"}) {
        (void)settings->getString(key, "x");
        (void)settings->getInt(key, 7);
        (void)settings->getInt64(key, 7);
        (void)settings->getDouble(key, 7);
        (void)settings->getBool(key, true);
        FUZZ_CHECK(settings->has(key) || settings->getInt(key, 7) == 7);
    }
    // The same bytes from a file.
    const std::string path = fuzz::scratchFolder() + "/settings.json";
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }
    FUZZ_CHECK(settings->loadFromFile(path) == loaded);
    FUZZ_CHECK(settings->size() == entries);
    // The other targets of this process need nothing from it; leave it as set up.
    settings->loadFromString(R"({"app":{"passPhrase":"Fuzzkey"}})", "fuzz settings");
    return 0;
}
