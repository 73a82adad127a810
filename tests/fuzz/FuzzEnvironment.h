#pragma once
// Set-up shared by the fuzz targets: stored settings in a scratch folder (in memory where
// /dev/shm exists, so that the writer's fsyncs cost nothing), a fixed pass phrase and
// installed UID (so that a crash reproduces), and no log output.
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "engine/base/Log.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <rapidjson/document.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

inline std::string& scratchFolder() {
    static std::string folder;
    return folder;
}

inline void setUp() {
    std::string tmpl = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/quillix-fuzz-XXXXXX");
    if (char* made = mkdtemp(tmpl.data())) scratchFolder() = made;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratchFolder(), ignored);
    });
    qx::setLogSink([](qx::LogLevel, const std::string&, const std::string&) {});
    qx::FileUtils::getInstance()->setWritablePath(scratchFolder());
    qx::AppSettings::getInstance()->loadFromString(R"({"app":{"passPhrase":"Fuzzkey"}})", "fuzz settings");
    qx::UserDefaults::getInstance()->setStringForKey(CipherKeys::uidEntryKey(),
                                                     AESEncrypt("1700000000.123456.00042", "Fuzzkey"));
    CipherKeys::resetForTesting();
}

// A failed property: say which, and abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                          \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// Equal documents, doubles within a few units in the last place: RapidJSON's default double
// parsing is not correctly rounded, so written-and-parsed-again doubles may move by one.
// Recursion is bounded by the parser's depth limit.
inline bool sameJson(const rapidjson::Value& a, const rapidjson::Value& b) {
    if (a.IsDouble() || b.IsDouble()) {
        if (!a.IsNumber() || !b.IsNumber()) return false;
        const double x = a.GetDouble(), y = b.GetDouble();
        return x == y || std::fabs(x - y) <= 1e-14 * std::fmax(std::fabs(x), std::fabs(y));
    }
    if (a.GetType() != b.GetType()) return false;
    if (a.IsObject()) {
        if (a.MemberCount() != b.MemberCount()) return false;
        for (auto i = a.MemberBegin(), j = b.MemberBegin(); i != a.MemberEnd(); ++i, ++j)
            if (!sameJson(i->name, j->name) || !sameJson(i->value, j->value)) return false;
        return true;
    }
    if (a.IsArray()) {
        if (a.Size() != b.Size()) return false;
        for (rapidjson::SizeType k = 0; k < a.Size(); ++k)
            if (!sameJson(a[k], b[k])) return false;
        return true;
    }
    if (a.IsString())
        return std::string_view(a.GetString(), a.GetStringLength()) ==
               std::string_view(b.GetString(), b.GetStringLength());
    if (a.IsNumber()) return a == b;
    return a.IsBool() ? a.GetBool() == b.GetBool() : true;
}

} // namespace fuzz
