#pragma once
// Set-up of the tests of the cipher keys and everything above them: the stored settings in a
// fresh folder, a known pass phrase, and no installed UID in memory. Optionally a fixed
// installed UID, so that results that depend on the device key are the same in every run.
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "tests/support/TestSupport.h"
#include <gtest/gtest.h>

class CipherTestEnvironment : public ::testing::Test {
protected:
    static constexpr const char* kPassPhrase = "Testkey";
    static constexpr const char* kFixedUID = "1700000000.123456.00042";

    void SetUp() override {
        qx::FileUtils::getInstance()->setWritablePath(tmp.path());
        qx::UserDefaults::getInstance()->resetForTesting();
        ASSERT_TRUE(qx::AppSettings::getInstance()->loadFromString(
            std::string(R"({"app":{"passPhrase":")") + kPassPhrase + R"("}})", "test settings"));
        CipherKeys::resetForTesting();
    }
    void TearDown() override {
        CipherKeys::resetForTesting();
        qx::UserDefaults::getInstance()->resetForTesting();
        qx::FileUtils::getInstance()->setWritablePath("");
        qx::AppSettings::getInstance()->clear();
    }
    // Stores uid as the installation's UID entry (before the first use of the keys).
    static void installUID(const std::string& uid) {
        CipherKeys::resetForTesting();
        qx::UserDefaults::getInstance()->setStringForKey(CipherKeys::uidEntryKey(), AESEncrypt(uid, kPassPhrase));
    }

    qx::test::TempDir tmp;
};
