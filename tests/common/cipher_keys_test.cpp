/*
 * Checks how the installation UID is drawn, stored encrypted in the settings and joined with the
 * pass phrase into the device key. A new process is imitated by resetting the in-memory state of
 * CipherKeys and UserDefaults, after which the UID has to come from the store or be drawn again.
 * Where drawing a new one could orphan older data, the UID is kept out of the store and SaveGuard
 * stops saving. That stop is shared state too, so tests that go on after raising it reset it
 * first.
 */
#include "_common/CipherKeys.h"
#include "_common/PathManager.h"
#include "_common/StrUtil.h"
#include "engine/platform/SaveGuard.h"
#include "tests/common/CipherTestEnvironment.h"
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

class InstalledUID : public CipherTestEnvironment {};

// The game registers its encrypted records the same way.
const char* const kKeyedFiles[] = {"privateinfo.dat", "publicinfo.dat"};
// The initializer runs before main, so both names are registered before the first test starts.
// Nothing reads the constant; it exists to make the calls. With &&, the second name is registered
// only if the first call returned true.
[[maybe_unused]] const bool kRegistered =
    CipherKeys::addDeviceKeyedFile(kKeyedFiles[0]) && CipherKeys::addDeviceKeyedFile(kKeyedFiles[1]);

// Drops the microseconds, so the result can be compared directly with the first field of a UID.
long long wallSeconds() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return tv.tv_sec;
}

TEST_F(InstalledUID, IsDrawnOnceInTheFormatOfSecondsMicrosecondsAndFiveDigits) {
    // The two readings bracket the draw. Both bounds are inclusive, so the test holds when the
    // draw falls within one second and when the second changes during it.
    const long long before = wallSeconds();
    const std::string uid = CipherKeys::getInstalledUID();
    const long long after = wallSeconds();
    // "%d.%d.%05lu": plain decimals (no leading zeros), then exactly five digits.
    const auto fields = StrUtil::componentsSeparatedByString(uid, ".");
    ASSERT_EQ(fields.size(), 3u) << uid;
    // Accepts "0" and "42", rejects "", "042" and "-1". The empty check comes first because f[0]
    // is read last.
    auto plainDecimal = [](const std::string& f) {
        return !f.empty() && f.find_first_not_of("0123456789") == std::string::npos && (f == "0" || f[0] != '0');
    };
    EXPECT_TRUE(plainDecimal(fields[0])) << uid;
    EXPECT_TRUE(plainDecimal(fields[1])) << uid;
    EXPECT_EQ(fields[2].size(), 5u);
    EXPECT_EQ(fields[2].find_first_not_of("0123456789"), std::string::npos) << uid;
    // Ten digits of seconds, six of microseconds and five at the end, plus two dots, make 23.
    EXPECT_LE(uid.size(), 23u);
    EXPECT_GE(std::stoll(fields[0]), before);
    EXPECT_LE(std::stoll(fields[0]), after);
    EXPECT_LT(std::stol(fields[1]), 1000000);
    EXPECT_EQ(CipherKeys::getInstalledUID(), uid);
}

TEST_F(InstalledUID, IsStoredEncryptedWithThePassPhraseAndReadBackByTheNextRun) {
    const std::string uid = CipherKeys::getInstalledUID();
    qx::UserDefaults* store = qx::UserDefaults::getInstance();
    // The name of the entry is encrypted as well as its value. Recomputing both here works because
    // the same text and pass phrase give the same result again.
    const std::string entryKey = AESEncrypt("saved.user.key", kPassPhrase);
    EXPECT_EQ(CipherKeys::uidEntryKey(), entryKey);
    const std::string entry = store->getStringForKey(entryKey, "");
    EXPECT_EQ(entry, AESEncrypt(uid, kPassPhrase));
    EXPECT_EQ(entry.find(uid), std::string::npos);
    // A new process: nothing in memory, the same UID from the stored settings.
    CipherKeys::resetForTesting();
    // Both memories have to go. With either one left, the match below would not prove that the UID
    // had been stored.
    store->resetForTesting();
    EXPECT_EQ(CipherKeys::getInstalledUID(), uid);
}

TEST_F(InstalledUID, AnotherInstallationDrawsAnotherUID) {
    const std::string first = CipherKeys::getInstalledUID();
    qx::test::TempDir other;
    // The folder changes first, then both memories are dropped, so the next call finds neither a
    // remembered UID nor an entry from the first installation.
    qx::FileUtils::getInstance()->setWritablePath(other.path());
    qx::UserDefaults::getInstance()->resetForTesting();
    CipherKeys::resetForTesting();
    EXPECT_NE(CipherKeys::getInstalledUID(), first);
}

// A new UID would make everything keyed on the old one unreadable for good: it is only drawn
// for this run, never stored, and saving stops.
TEST_F(InstalledUID, AnEntryThatDecryptsToNothingIsKeptAndStopsSaving) {
    qx::UserDefaults* store = qx::UserDefaults::getInstance();
    // The pass phrase is right, but the plain text is three spaces. Blank text counts as no UID,
    // so this takes the same path as an entry that cannot be decrypted.
    const std::string damaged = AESEncrypt("   ", kPassPhrase);
    store->setStringForKey(CipherKeys::uidEntryKey(), damaged);
    qx::test::LogCapture log;
    const std::string uid = CipherKeys::getInstalledUID();
    EXPECT_FALSE(uid.empty());
    EXPECT_TRUE(CipherKeys::isInstalledUIDForThisRunOnly());
    EXPECT_FALSE(qx::SaveGuard::isSavingAllowed());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("does not decrypt") && log.contains(qx::UserDefaults::storePath()));
    qx::SaveGuard::resetForTesting();
    EXPECT_EQ(store->getStringForKey(CipherKeys::uidEntryKey(), ""), damaged) << "the entry stays as it was";
}

TEST_F(InstalledUID, NoNewUIDIsStoredWhileFilesKeyedOnAnEarlierOneExist) {
    // The file made in a pass is removed at its end, which shows that either file alone is enough
    // to prevent storing.
    for (const char* name : kKeyedFiles) {
        SCOPED_TRACE(name);
        // The previous pass left saving stopped and a UID for its run in memory. Without these
        // resets the second pass would test those leftovers.
        qx::SaveGuard::resetForTesting();
        CipherKeys::resetForTesting();
        qx::UserDefaults::getInstance()->resetForTesting();
        const std::string earlier = PathManager::getInstance()->getConfigPath() + name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the UID is asked for. Its text is not encrypted: being there is what counts.
        std::ofstream(earlier) << "written under a UID that the settings no longer hold\n";
        qx::test::LogCapture log;
        EXPECT_FALSE(CipherKeys::getInstalledUID().empty());
        EXPECT_TRUE(CipherKeys::isInstalledUIDForThisRunOnly());
        EXPECT_FALSE(qx::SaveGuard::isSavingAllowed());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(earlier) && log.contains("holds no installation key"));
        EXPECT_FALSE(std::filesystem::exists(qx::UserDefaults::storePath())) << "nothing was stored";
        std::filesystem::remove(earlier);
    }
    // Without them it is a first start: the UID is stored.
    qx::SaveGuard::resetForTesting();
    // Forgets the UID drawn in the last pass, which would otherwise be returned again and never
    // stored.
    CipherKeys::resetForTesting();
    const std::string uid = CipherKeys::getInstalledUID();
    EXPECT_FALSE(CipherKeys::isInstalledUIDForThisRunOnly());
    EXPECT_EQ(qx::UserDefaults::getInstance()->getStringForKey(CipherKeys::uidEntryKey(), ""),
              AESEncrypt(uid, kPassPhrase));
}

TEST_F(InstalledUID, AnUnreadableStoreGetsNoNewUID) {
    const std::string uid = CipherKeys::getInstalledUID();
    const std::string path = qx::UserDefaults::storePath();
    // With the memory dropped while the real database is still in place, the next request has to
    // go to the path, where it meets the FIFO.
    qx::UserDefaults::getInstance()->resetForTesting();
    CipherKeys::resetForTesting();
    // What was stored stays where it is while a FIFO stands in for the database.
    std::filesystem::rename(path, path + ".kept");
    // A plain open of a FIFO for reading blocks until a writer appears, and none does here. The
    // test getting past the next request is therefore part of the result.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    qx::test::LogCapture log;
    const std::string drawn = CipherKeys::getInstalledUID();
    EXPECT_NE(drawn, uid);
    EXPECT_TRUE(CipherKeys::isInstalledUIDForThisRunOnly());
    EXPECT_TRUE(log.contains(path) && log.contains("FIFO"));
    // Mended: the old UID is back.
    std::filesystem::remove(path);
    std::filesystem::rename(path + ".kept", path);
    // The guard still holds the stop, and CipherKeys still holds the UID drawn for the failed run.
    // Both are cleared, with the settings, before the stored UID can show again.
    qx::SaveGuard::resetForTesting();
    qx::UserDefaults::getInstance()->resetForTesting();
    CipherKeys::resetForTesting();
    EXPECT_EQ(CipherKeys::getInstalledUID(), uid);
}

TEST_F(InstalledUID, TheDeviceKeyIsThePassPhraseThenTheUID) {
    installUID(kFixedUID);
    EXPECT_EQ(CipherKeys::getInstalledUID(), kFixedUID);
    // The two parts are joined without a separator: 7 characters of pass phrase and 23 of UID give
    // 30, the upper bound checked next.
    EXPECT_EQ(CipherKeys::getInstalledEncID(), std::string("Testkey1700000000.123456.00042"));
    EXPECT_LE(CipherKeys::getInstalledEncID().size(), 30u);
}

TEST_F(InstalledUID, ThePassPhraseComesFromTheBuildSettings) {
    EXPECT_EQ(CipherKeys::getAppEncKey(), kPassPhrase);
    // The shipped settings file: 7 ASCII letters.
    qx::AppSettings::getInstance()->clear();
    // The settings loaded for the tests are gone after the clear, so this value is the shipped
    // one. Its 7 letters matter for the length of the device key: a longer pass phrase would push
    // it past 30.
    const std::string shipped = CipherKeys::getAppEncKey();
    EXPECT_EQ(shipped, qx::AppSettings::getInstance()->getString("app.passPhrase"));
    EXPECT_EQ(shipped.size(), 7u);
    EXPECT_TRUE(StrUtil::IsOnlyAlphabet(shipped));
}

TEST_F(InstalledUID, AMissingPassPhraseIsReportedOnceWithoutTheValueAndStopsSaving) {
    // The text is valid JSON and loads, but has no app.passPhrase. The second argument names the
    // source, and the log line has to repeat it.
    ASSERT_TRUE(qx::AppSettings::getInstance()->loadFromString(R"({"app":{"packageId":"x"}})", "test settings"));
    qx::test::LogCapture log;
    // Asked twice on purpose: both calls return an empty string, yet only one line is logged.
    EXPECT_EQ(CipherKeys::getAppEncKey(), "");
    EXPECT_EQ(CipherKeys::getAppEncKey(), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("app.passPhrase") && log.contains("test settings"));
    EXPECT_FALSE(qx::SaveGuard::isSavingAllowed()) << "what is saved without it no other build reads";
}

} // namespace
