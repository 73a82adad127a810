#include "_common/CipherKeys.h"
#include "_common/StrUtil.h"
#include "tests/common/CipherTestEnvironment.h"
#include <sys/time.h>

namespace {

class InstalledUID : public CipherTestEnvironment {};

long long wallSeconds() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return tv.tv_sec;
}

TEST_F(InstalledUID, IsDrawnOnceInTheFormatOfSecondsMicrosecondsAndFiveDigits) {
    const long long before = wallSeconds();
    const std::string uid = CipherKeys::getInstalledUID();
    const long long after = wallSeconds();
    // "%d.%d.%05lu": plain decimals (no leading zeros), then exactly five digits.
    const auto fields = StrUtil::componentsSeparatedByString(uid, ".");
    ASSERT_EQ(fields.size(), 3u) << uid;
    auto plainDecimal = [](const std::string& f) {
        return !f.empty() && f.find_first_not_of("0123456789") == std::string::npos && (f == "0" || f[0] != '0');
    };
    EXPECT_TRUE(plainDecimal(fields[0])) << uid;
    EXPECT_TRUE(plainDecimal(fields[1])) << uid;
    EXPECT_EQ(fields[2].size(), 5u);
    EXPECT_EQ(fields[2].find_first_not_of("0123456789"), std::string::npos) << uid;
    EXPECT_LE(uid.size(), 23u);
    EXPECT_GE(std::stoll(fields[0]), before);
    EXPECT_LE(std::stoll(fields[0]), after);
    EXPECT_LT(std::stol(fields[1]), 1000000);
    EXPECT_EQ(CipherKeys::getInstalledUID(), uid);
}

TEST_F(InstalledUID, IsStoredEncryptedWithThePassPhraseAndReadBackByTheNextRun) {
    const std::string uid = CipherKeys::getInstalledUID();
    qx::UserDefaults* store = qx::UserDefaults::getInstance();
    const std::string entryKey = AESEncrypt("saved.user.key", kPassPhrase);
    EXPECT_EQ(CipherKeys::uidEntryKey(), entryKey);
    const std::string entry = store->getStringForKey(entryKey, "");
    EXPECT_EQ(entry, AESEncrypt(uid, kPassPhrase));
    EXPECT_EQ(entry.find(uid), std::string::npos);
    // A new process: nothing in memory, the same UID from the stored settings.
    CipherKeys::resetForTesting();
    store->resetForTesting();
    EXPECT_EQ(CipherKeys::getInstalledUID(), uid);
}

TEST_F(InstalledUID, AnotherInstallationDrawsAnotherUID) {
    const std::string first = CipherKeys::getInstalledUID();
    qx::test::TempDir other;
    qx::FileUtils::getInstance()->setWritablePath(other.path());
    qx::UserDefaults::getInstance()->resetForTesting();
    CipherKeys::resetForTesting();
    EXPECT_NE(CipherKeys::getInstalledUID(), first);
}

TEST_F(InstalledUID, AnEntryThatDecryptsToNothingIsReplacedByANewUID) {
    qx::UserDefaults* store = qx::UserDefaults::getInstance();
    store->setStringForKey(CipherKeys::uidEntryKey(), AESEncrypt("   ", kPassPhrase));
    const std::string uid = CipherKeys::getInstalledUID();
    EXPECT_FALSE(uid.empty());
    EXPECT_EQ(store->getStringForKey(CipherKeys::uidEntryKey(), ""), AESEncrypt(uid, kPassPhrase));
}

TEST_F(InstalledUID, TheDeviceKeyIsThePassPhraseThenTheUID) {
    installUID(kFixedUID);
    EXPECT_EQ(CipherKeys::getInstalledUID(), kFixedUID);
    EXPECT_EQ(CipherKeys::getInstalledEncID(), std::string("Testkey1700000000.123456.00042"));
    EXPECT_LE(CipherKeys::getInstalledEncID().size(), 30u);
}

TEST_F(InstalledUID, ThePassPhraseComesFromTheBuildSettings) {
    EXPECT_EQ(CipherKeys::getAppEncKey(), kPassPhrase);
    // The shipped settings file: 7 ASCII letters.
    qx::AppSettings::getInstance()->clear();
    const std::string shipped = CipherKeys::getAppEncKey();
    EXPECT_EQ(shipped, qx::AppSettings::getInstance()->getString("app.passPhrase"));
    EXPECT_EQ(shipped.size(), 7u);
    EXPECT_TRUE(StrUtil::IsOnlyAlphabet(shipped));
}

TEST_F(InstalledUID, AMissingPassPhraseIsReportedOnceWithoutTheValue) {
    ASSERT_TRUE(qx::AppSettings::getInstance()->loadFromString(R"({"app":{"packageId":"x"}})", "test settings"));
    qx::test::LogCapture log;
    EXPECT_EQ(CipherKeys::getAppEncKey(), "");
    EXPECT_EQ(CipherKeys::getAppEncKey(), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("app.passPhrase"));
}

} // namespace
