/*
 * Checks the encrypted settings store: typed setters turn a value into text, encrypt it and put it
 * under an encrypted name, and the getters reverse this. A getter that finds no readable entry
 * gives the caller's default and also writes it, so a read can change the store. The tests look at
 * this from three levels: the typed calls, the decrypted value text and the raw entry in the
 * underlying store. A fixed UID is installed before each test, because entries written under one
 * UID cannot be read under another.
 */
#include "_common/PelrikUserDefaultManager.h"
#include "tests/common/CipherTestEnvironment.h"
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

using PUD = PelrikUserDefaultManager;

namespace {

class SettingsStore : public CipherTestEnvironment {
protected:
    void SetUp() override {
        CipherTestEnvironment::SetUp();
        installUID(kFixedUID);
    }
    // Reads past the manager, so it shows the stored cipher text. The marker tells a missing entry
    // from one that holds an empty string.
    static std::string rawEntry(const std::string& name) {
        return qx::UserDefaults::getInstance()->getStringForKey(PUD::storedKeyFor(name), "<none>");
    }
};

TEST_F(SettingsStore, EveryTypeRoundTrips) {
    // 2^63 + 5 fits an unsigned 64-bit value but is above the signed maximum of
    // 9223372036854775807, so reading it back clamps it to that maximum.
    constexpr std::uint64_t kHigh = (std::uint64_t(1) << 63) + 5;
    EXPECT_TRUE(PUD::setBoolForKey("b.true", true));
    EXPECT_TRUE(PUD::setBoolForKey("b.false", false));
    EXPECT_TRUE(PUD::setInt64ForKey("u64.small", 12345));
    EXPECT_TRUE(PUD::setInt64ForKey("u64.high", kHigh));
    EXPECT_TRUE(PUD::setInt64ForKey("u64.max", std::numeric_limits<std::uint64_t>::max()));
    EXPECT_TRUE(PUD::setIntegerForKey("i.min", std::numeric_limits<std::int32_t>::min()));
    EXPECT_TRUE(PUD::setIntegerForKey("i.max", std::numeric_limits<std::int32_t>::max()));
    EXPECT_TRUE(PUD::setLongForKey("l.neg", -77));
    EXPECT_TRUE(PUD::setDoubleForKey("d.six", 0.1234567));
    EXPECT_TRUE(PUD::setDoubleForKey("d.neg", -2.5));
    // A double holds 1e20 exactly, so the long decimal text that "%f" gives reads back without
    // loss.
    EXPECT_TRUE(PUD::setDoubleForKey("d.big", 1e20));
    EXPECT_TRUE(PUD::setStringForKey("s.text", "hello, world"));
    EXPECT_TRUE(PUD::setStringForKey("s.json", R"({"a": [1, 2], "b": "x"})"));
    EXPECT_TRUE(PUD::flush());

    EXPECT_TRUE(PUD::getBoolForKey("b.true", false));
    EXPECT_FALSE(PUD::getBoolForKey("b.false", true));
    EXPECT_EQ(PUD::getInt64ForKey("u64.small", 0), 12345u);
    // Read signed: 2^63 and more do not come back unchanged.
    constexpr std::uint64_t kSignedMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(PUD::getInt64ForKey("u64.high", 0), kSignedMax);
    EXPECT_EQ(PUD::getInt64ForKey("u64.max", 0), kSignedMax);
    EXPECT_EQ(PUD::getIntegerForKey("i.min", 0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(PUD::getIntegerForKey("i.max", 0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(PUD::getLongForKey("l.neg", 0), -77);
    EXPECT_EQ(PUD::getDoubleForKey("d.six", 0), 0.123457); // "%f": six decimals
    EXPECT_EQ(PUD::getDoubleForKey("d.neg", 0), -2.5);
    EXPECT_EQ(PUD::getDoubleForKey("d.big", 0), 1e20);
    EXPECT_EQ(PUD::getStringForKey("s.text", ""), "hello, world");
    EXPECT_EQ(PUD::getStringForKey("s.json", ""), R"({"a": [1, 2], "b": "x"})");
}

TEST_F(SettingsStore, ValueTextsAreWrittenAsTheTypeSays) {
    PUD::setBoolForKey("b", true);
    // The text keeps the full unsigned value; the clamping seen in the round trip happens only on
    // reading.
    PUD::setInt64ForKey("u", 18446744073709551615ull);
    PUD::setIntegerForKey("i", -5);
    PUD::setLongForKey("l", 40000);
    PUD::setDoubleForKey("d", 0.1234567);
    PUD::setDoubleForKey("d2", -3);
    EXPECT_EQ(PUD::readValueText("b"), "1");
    EXPECT_EQ(PUD::readValueText("u"), "18446744073709551615");
    EXPECT_EQ(PUD::readValueText("i"), "-5");
    EXPECT_EQ(PUD::readValueText("l"), "40000");
    EXPECT_EQ(PUD::readValueText("d"), "0.123457");
    EXPECT_EQ(PUD::readValueText("d2"), "-3.000000");
}

// What each getter must make of one stored text. The asInteger column serves getLongForKey as
// well, which is held to the same 32-bit limits.
struct Parsing {
    const char* valueText;
    bool asBool;
    std::uint64_t asUint64;
    std::int32_t asInteger;
    double asDouble;
};

TEST_F(SettingsStore, ValueTextsAreParsedByTheirLeadingNumber) {
    // A bool is true only for these texts when the leading integer is exactly 1, so "01" is true
    // and "2" is false. Integers stop at the first character that does not fit: "3.5e2x" gives 3,
    // while the double reads 3.5e2 and gives 350. Integers out of range clamp to the limits of
    // their type, whereas a double out of range becomes 0, as "1e999" shows.
    const Parsing cases[] = {
        {"1", true, 1, 1, 1},
        {"2", false, 2, 2, 2},
        {"0", false, 0, 0, 0},
        {"01", true, 1, 1, 1},
        {" 1 apple", true, 1, 1, 1},
        {"12abc", false, 12, 12, 12},
        {"3.5e2x", false, 3, 3, 350},
        {"-3", false, std::uint64_t(-3), -3, -3}, // read signed: -3 in two's complement
        {"-5", false, std::uint64_t(std::int64_t(-5)), -5, -5},
        {"99999999999", false, 99999999999, 2147483647, 99999999999},
        {"99999999999999999999999", false, 9223372036854775807ull, 2147483647, 1e23},
        {"-99999999999999999999999", false, 9223372036854775808ull, -2147483647 - 1, -1e23},
        {"abc", false, 0, 0, 0},
        {"nan", false, 0, 0, 0},  // no "nan" or "inf" from a text
        {"1e999", true, 1, 1, 0}, // out of the double range
        {"+7", false, 7, 7, 7},
    };
    for (const Parsing& c : cases) {
        SCOPED_TRACE(c.valueText);
        ASSERT_TRUE(PUD::writeValueText("v", c.valueText));
        // The default is the opposite of the expected answer, and 4242 below appears nowhere in
        // the table, so falling back to a default cannot pass for a parsed value.
        EXPECT_EQ(PUD::getBoolForKey("v", !c.asBool), c.asBool);
        EXPECT_EQ(PUD::getInt64ForKey("v", 4242), c.asUint64);
        EXPECT_EQ(PUD::getIntegerForKey("v", 4242), c.asInteger);
        EXPECT_EQ(PUD::getLongForKey("v", 4242), c.asInteger);
        EXPECT_EQ(PUD::getDoubleForKey("v", 4242), c.asDouble);
        EXPECT_EQ(PUD::getStringForKey("v", "d"), c.valueText);
        // A read that finds an entry leaves it as it was.
        EXPECT_EQ(PUD::readValueText("v"), c.valueText);
    }
}

TEST_F(SettingsStore, AMissingSettingReadsAsTheDefaultAndIsCreated) {
    EXPECT_EQ(rawEntry("fresh"), "<none>");
    EXPECT_EQ(PUD::getIntegerForKey("fresh", 31), 31);
    EXPECT_EQ(PUD::readValueText("fresh"), "31");
    // The first read stored 31, so a different default no longer matters. Whichever default is
    // asked for first becomes the setting.
    EXPECT_EQ(PUD::getIntegerForKey("fresh", 99), 31);
    EXPECT_EQ(PUD::getDoubleForKey("fresh.d", 0.5), 0.5);
    // The default is written in the same format its setter uses, here with six decimals.
    EXPECT_EQ(PUD::readValueText("fresh.d"), "0.500000");
    EXPECT_TRUE(PUD::getBoolForKey("fresh.b", true));
    EXPECT_EQ(PUD::readValueText("fresh.b"), "1");
    EXPECT_EQ(PUD::getStringForKey("fresh.s", "dflt"), "dflt");
    EXPECT_EQ(PUD::readValueText("fresh.s"), "dflt");
}

TEST_F(SettingsStore, AnEmptyStringReadsAsUnreadableAndGivesTheDefault) {
    PUD::setStringForKey("name", "");
    EXPECT_EQ(rawEntry("name"), "");
    EXPECT_EQ(PUD::getStringForKey("name", "d"), "d");
    // Still "d": the read before this one replaced the empty entry with its own default.
    EXPECT_EQ(PUD::getStringForKey("name", "other"), "d");
    // The cipher's rules reach string settings: trailing white space goes.
    PUD::setStringForKey("spaced", "value \n");
    EXPECT_EQ(PUD::getStringForKey("spaced", ""), "value");
}

TEST_F(SettingsStore, EntriesAreStoredInTwoEncryptedLayers) {
    PUD::setStringForKey("player.nickname", "Plainly Visible");
    const std::string storedKey = PUD::storedKeyFor("player.nickname");
    EXPECT_EQ(storedKey, AESEncryptWithDevice("player.nickname"));
    // The value is encrypted under its own name first and the result then under the device key.
    // The name goes through the device key only, so an entry can be found without knowing its
    // value.
    EXPECT_EQ(rawEntry("player.nickname"), AESEncryptWithDevice(AESEncrypt("Plainly Visible", "player.nickname")));
    EXPECT_EQ(storedKey.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Neither the name nor the value is in the database file.
    qx::UserDefaults::getInstance()->flush();
    std::ifstream in(qx::UserDefaults::getInstance()->getDatabasePath(), std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    // Searching an empty string finds nothing, so the two checks below would pass even if the file
    // had not been read.
    ASSERT_FALSE(file.str().empty());
    EXPECT_EQ(file.str().find("Plainly Visible"), std::string::npos);
    EXPECT_EQ(file.str().find("player.nickname"), std::string::npos);
}

TEST_F(SettingsStore, NamesSharingTheirFirst32BytesStayApart) {
    // Both names are 34 bytes long and differ only in the last one. The stored key encrypts the
    // whole name as data, so the entries stay apart although their inner value layers look alike.
    const std::string a = std::string(32, 'n') + ".a", b = std::string(32, 'n') + ".b";
    EXPECT_NE(PUD::storedKeyFor(a), PUD::storedKeyFor(b));
    PUD::setIntegerForKey(a, 1);
    PUD::setIntegerForKey(b, 2);
    EXPECT_EQ(PUD::getIntegerForKey(a, 0), 1);
    EXPECT_EQ(PUD::getIntegerForKey(b, 0), 2);
    // Only the value layers share their key (the first 32 bytes of the name).
    EXPECT_EQ(AESEncrypt("7", a), AESEncrypt("7", b));
}

TEST_F(SettingsStore, AnUnreadableEntryIsReplacedByTheDefault) {
    qx::UserDefaults* store = qx::UserDefaults::getInstance();
    for (const char* garbage : {"", "zz", "00000000000000000000000000000000", "not hex at all, but long enough"}) {
        SCOPED_TRACE(garbage);
        // Goes straight to the store under the encrypted name, which is the entry the getter will
        // look up.
        store->setStringForKey(PUD::storedKeyFor("jewels"), garbage);
        const std::uint64_t got = PUD::getInt64ForKey("jewels", 50);
        // Garbage may decrypt to some text, which then parses; it never crashes, and an entry
        // that decrypts to nothing is replaced by the default.
        if (AESDecryptWithDevice(std::string_view(garbage)).empty()) {
            EXPECT_EQ(got, 50u);
            // The default has been written over the garbage, so the next read finds a proper
            // entry.
            EXPECT_EQ(PUD::readValueText("jewels"), "50");
        }
    }
}

TEST_F(SettingsStore, LosingTheUIDEntryMakesEverySettingReadAsMissing) {
    PUD::setIntegerForKey("level", 12);
    EXPECT_EQ(PUD::getIntegerForKey("level", 0), 12);
    qx::UserDefaults::getInstance()->deleteValueForKey(CipherKeys::uidEntryKey());
    // Deleting the stored UID is not enough while CipherKeys still holds it; after the reset a
    // different UID is made.
    CipherKeys::resetForTesting();
    EXPECT_NE(CipherKeys::getInstalledUID(), kFixedUID);
    // The name now encrypts to a different stored key, so the old entry is not found. The default
    // 1 is stored under the new key, and the next read gives it in place of 5.
    EXPECT_EQ(PUD::getIntegerForKey("level", 1), 1);
    EXPECT_EQ(PUD::getIntegerForKey("level", 5), 1);
}

} // namespace
