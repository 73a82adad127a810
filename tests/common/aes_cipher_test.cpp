/*
 * Checks the cipher functions from the single AES block up to the device key. Published vectors
 * pin the AES result first; the scheme tests then fix the rules around it, such as padding,
 * trimming and hex decoding, and Base64 is tested on its own. The DeviceCipher tests run in
 * CipherTestEnvironment, which gives them a known pass phrase; those that need the device key
 * install a UID before they first use it.
 */
#include "_common/AESCipher.h"
#include "_common/PlatformManager.h"
#include "tests/common/CipherTestEnvironment.h"
#include <string>
#include <vector>

namespace {

std::string bytes(const char* hex) { return AESHexDecode(hex); }

// FIPS-197 Appendix C.3 (AES-256).
constexpr const char* kC3Key = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
constexpr const char* kC3Plain = "00112233445566778899aabbccddeeff";
constexpr const char* kC3Cipher = "8ea2b7ca516745bfeafc49904b496089";

TEST(AESKnownAnswers, Fips197C3WithItsKeyBytes) {
    AESKey key{};
    const std::string k = bytes(kC3Key);
    std::copy(k.begin(), k.end(), key.begin());
    EXPECT_EQ(AESEncryptWithKey(key, bytes(kC3Plain)), kC3Cipher);
}

TEST(AESKnownAnswers, TheC3KeyAsAPassPhraseIsTheAllZeroKey) {
    // The key bytes rule stops copying at a zero byte, and the C.3 key starts with one: as a
    // pass phrase it gives the all-zero key, so C.3's answer cannot come out of this path.
    const std::string c3Pass = bytes(kC3Key);
    ASSERT_EQ(c3Pass.size(), 32u);
    EXPECT_EQ(AESKeyBytes(c3Pass), AESKey{});
    const std::string viaPassPhrase = AESEncryptWithPassphrase(bytes(kC3Plain), c3Pass);
    EXPECT_NE(viaPassPhrase, kC3Cipher);
    EXPECT_EQ(viaPassPhrase, AESEncryptWithKey(AESKey{}, bytes(kC3Plain)));
    EXPECT_EQ(viaPassPhrase, AESEncryptWithPassphrase(bytes(kC3Plain), ""));
    // The all-zero key's answer for the all-zero block, through the pass phrase path.
    EXPECT_EQ(AESEncryptWithPassphrase(std::string(16, '\0'), c3Pass), "dc590b18a5752908ec02eff7ff616ec9");
}

TEST(AESKnownAnswers, Sp800_38aEcbAes256ThroughThePassPhrase) {
    // NIST SP 800-38A F.1.5: a 32-byte key without zero bytes passes the key rule unchanged.
    const std::string pass = bytes("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::string plain = bytes("6bc1bee22e409f96e93d7e117393172a"
                                    "ae2d8a571e03ac9c9eb76fac45af8e51"
                                    "30c81c46a35ce411e5fbc1191a0a52ef"
                                    "f69f2445df4f9b17ad2b417be66c3710");
    const std::string cipher = "f3eed1bdb5d2a03c064b5a7e3db181f8"
                               "591ccb10d410ed26dc5ba74a31362870"
                               "b6ed21b99ca6f4f9f153e7b1beafed1d"
                               "23304b7a39f9f3ff067d8d8f9e24ecc7";
    // Blocks are encrypted independently of each other, so the first 16 bytes alone give the first
    // 32 hex digits of the full result.
    EXPECT_EQ(AESEncryptWithPassphrase(plain.substr(0, 16), pass), cipher.substr(0, 32));
    EXPECT_EQ(AESEncryptWithPassphrase(plain, pass), cipher);
    EXPECT_EQ(AESEncrypt(plain, pass), cipher);
    // Comes back whole because the text holds no zero byte and ends in 0x10, which is not white
    // space; decryption would cut or trim it otherwise.
    EXPECT_EQ(AESDecrypt(cipher, pass), plain);
    // Bytes past the 32nd do not count.
    EXPECT_EQ(AESEncryptWithPassphrase(plain, pass + "more"), cipher);
    // A zero byte ends the pass phrase: what follows it does not count either.
    EXPECT_EQ(AESEncryptWithPassphrase(plain, std::string("ab\0cd", 5)), AESEncryptWithPassphrase(plain, "ab"));
}

struct RoundTrip {
    const char* name;
    std::string plain;
    // Two digits per byte of whole 16-byte blocks: 17 characters fill 32 bytes, so 64 digits.
    std::size_t hexLength;
    std::string decrypted;
};

TEST(AESScheme, EncryptsAndDecryptsAsTheSchemeSays) {
    // Texts with a zero byte pass their length, as a plain literal would end there. In the 20-byte
    // text of AAAA, a zero byte, eleven B and CCCC, the first block loses what follows its zero
    // byte and the second is kept, giving AAAACCCC.
    const RoundTrip cases[] = {
        {"16 characters: one block", "0123456789abcdef", 32, "0123456789abcdef"},
        {"17 characters: two blocks", "0123456789abcdefg", 64, "0123456789abcdefg"},
        {"empty", "", 0, ""},
        {"trailing spaces go", "abc   ", 32, "abc"},
        {"a trailing newline goes", "abc\n", 32, "abc"},
        {"every trailing white space goes", "abc \t\n\v\f\r", 32, "abc"},
        {"leading white space stays", "  abc", 32, "  abc"},
        {"one character", "x", 32, "x"},
        {"only white space", " \t\n ", 32, ""},
        {"a zero byte ends its block only", std::string("AAAA\0BBBBBBBBBBBCCCC", 20), 64, "AAAACCCC"},
        {"a zero byte in the last block", std::string("0123456789abcdefXY\0Z", 20), 64, "0123456789abcdefXY"},
        {"32 characters", std::string(32, 'q'), 64, std::string(32, 'q')},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string hex = AESEncryptWithPassphrase(c.plain, "Passkey");
        EXPECT_EQ(hex.size(), c.hexLength);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(AESDecrypt(hex, "Passkey"), c.decrypted);
        // This overload takes the hex characters as bytes, not the decoded cipher text.
        const std::vector<unsigned char> buffer(hex.begin(), hex.end());
        EXPECT_EQ(AESDecrypt(buffer, "Passkey"), c.decrypted);
    }
}

TEST(AESScheme, PaddingIsSpacesAndDecryptionWithoutTrimKeepsThem) {
    const std::string hex = AESEncrypt("x", "Passkey");
    EXPECT_EQ(AESDecryptWithPassphrase(AESHexDecode(hex), "Passkey"), "x" + std::string(15, ' '));
    EXPECT_EQ(hex, AESEncrypt("x" + std::string(15, ' '), "Passkey"));
}

TEST(AESScheme, HexDecodingRules) {
    const std::string hex = AESEncrypt("hello, world", "Passkey");
    // A last unpaired character (the newline of a file) is ignored.
    EXPECT_EQ(AESDecrypt(hex + "\n", "Passkey"), "hello, world");
    EXPECT_EQ(AESDecrypt(hex + "f", "Passkey"), "hello, world");
    // Upper case digits read like lower case ones.
    std::string upper = hex;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(AESDecrypt(upper, "Passkey"), "hello, world");
    // A non-hex character counts as the digit 0.
    EXPECT_EQ(AESHexDecode("z1"), "\x01");
    EXPECT_EQ(AESHexDecode("1z"), "\x10");
    EXPECT_EQ(AESHexDecode("G"), "");
    std::string withZ = hex, withZero = hex;
    // Digit 5 is the low half of the third byte. The changed block decrypts to text not known
    // beforehand, so the two results are compared with each other.
    withZ[5] = 'z';
    withZero[5] = '0';
    EXPECT_EQ(AESDecrypt(withZ, "Passkey"), AESDecrypt(withZero, "Passkey"));
    // A short last block is zero-filled before decryption.
    const std::string cipher = AESHexDecode(AESEncrypt("0123456789abcdefXYZ", "Passkey"));
    // 19 characters make two blocks, 32 bytes; the cut keeps the first block and 4 bytes of the
    // second, and 12 zero bytes fill it up again.
    const std::string cut = cipher.substr(0, 20);
    std::string filled = cut + std::string(12, '\0');
    EXPECT_EQ(AESDecryptWithPassphrase(cut, "Passkey"), AESDecryptWithPassphrase(filled, "Passkey"));
    EXPECT_EQ(AESDecryptWithPassphrase(cut, "Passkey").substr(0, 16), "0123456789abcdef");
    // Empty in, empty out.
    EXPECT_EQ(AESDecrypt(std::string_view(), "Passkey"), "");
    EXPECT_EQ(AESDecrypt(std::vector<unsigned char>{}, "Passkey"), "");
}

TEST(AESScheme, AWrongKeyGivesOtherTextNotAnError) {
    const std::string plain = "{\"jewels\": 120}";
    const std::string hex = AESEncrypt(plain, "Rightkey");
    EXPECT_EQ(AESDecrypt(hex, "Rightkey"), plain);
    // The output has no room for a check of the key: these 15 characters fill just one block. A
    // caller has to judge by the text itself.
    EXPECT_NE(AESDecrypt(hex, "Wrongkey"), plain);
    EXPECT_NE(AESEncrypt(plain, "Wrongkey"), hex);
}

TEST(Base64, Rfc4648VectorsAndRefusedInput) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(Base64_Enc(plain), encoded);
        EXPECT_EQ(Base64_Dec(encoded), plain);
    }
    // The bits of ff fe 00 split into 63, 63, 56 and 0, which are '/', '/', '4' and 'A'; the zero
    // byte is data here, not an end.
    EXPECT_EQ(Base64_Enc(std::string("\xff\xfe\x00", 3)), "//4A");
    EXPECT_EQ(Base64_Dec("//4A"), std::string("\xff\xfe\x00", 3));
    EXPECT_EQ(Base64_Dec("Zm9v\nYmFy"), "foobar");
    // A line break is skipped, but a character such as '*' refuses the whole text, not just its
    // group.
    EXPECT_EQ(Base64_Dec("Zm9v*mFy"), "");
    EXPECT_EQ(Base64_Dec(std::string("Zm\0v", 4)), "");
}

class DeviceCipher : public CipherTestEnvironment {};

TEST_F(DeviceCipher, UsesThePassPhraseFollowedByTheInstalledUID) {
    installUID(kFixedUID);
    EXPECT_EQ(CipherKeys::getInstalledEncID(), std::string(kPassPhrase) + kFixedUID);
    PlatformManager* pm = PlatformManager::getInstance();
    EXPECT_EQ(pm->getAppEncKey(), kPassPhrase);
    EXPECT_EQ(pm->getInstalledUID(), kFixedUID);
    EXPECT_EQ(pm->getInstalledEncID(), std::string(kPassPhrase) + kFixedUID);
    const std::string plain = "settings of this installation";
    const std::string hex = AESEncryptWithDevice(plain);
    // The key text has 7 + 23 = 30 characters, within the 32 that count, so the whole UID takes
    // part.
    EXPECT_EQ(hex, AESEncrypt(plain, std::string(kPassPhrase) + kFixedUID));
    EXPECT_EQ(AESDecryptWithDevice(hex), plain);
    EXPECT_EQ(AESDecryptWithDevice(std::vector<unsigned char>(hex.begin(), hex.end())), plain);
    EXPECT_EQ(AESDecryptWithDevice(hex + "\n"), plain);
}

TEST_F(DeviceCipher, FallsBackToTheUIDAloneWhenTheDeviceKeyGivesNothing) {
    installUID(kFixedUID);
    const std::string deviceKey = CipherKeys::getInstalledEncID();
    // Under the UID alone, a text whose device-key decryption happens to be empty (its block
    // decrypts to a leading zero byte): the fallback is what reads it.
    std::string plain, hex;
    // About one block in 256 decrypts to a leading zero byte under another key, so the search
    // should end long before its limit. With a fixed UID and pass phrase it finds the same text in
    // each run.
    for (int i = 0; i < 100000 && plain.empty(); ++i) {
        const std::string candidate = "value " + std::to_string(i);
        const std::string h = AESEncrypt(candidate, kFixedUID);
        if (AESDecrypt(h, deviceKey).empty()) plain = candidate, hex = h;
    }
    // Without a find, both strings would be empty and the checks below would pass without testing
    // the fallback.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(AESDecryptWithDevice(hex), plain);
    EXPECT_EQ(AESDecryptWithDevice(std::vector<unsigned char>(hex.begin(), hex.end())), plain);
    // Empty input reads as empty in both forms.
    EXPECT_EQ(AESDecryptWithDevice(std::string_view()), "");
    EXPECT_EQ(AESDecryptWithDevice(std::vector<unsigned char>{}), "");
}

TEST_F(DeviceCipher, DataOfAnotherInstallationDoesNotRead) {
    installUID(kFixedUID);
    const std::string hex = AESEncryptWithDevice("mine");
    // installUID also resets the keys in memory, so the next decryption derives its key from the
    // new UID.
    installUID("1700000001.1.00001");
    EXPECT_NE(AESDecryptWithDevice(hex), "mine");
}

TEST_F(DeviceCipher, Base64FormUsesTheApplicationPassPhrase) {
    const std::string enc = AES_Base64_Enc("portable text");
    // Base64 wraps the hex text, not the raw cipher bytes: 13 characters give 32 digits and so 44
    // Base64 characters. No UID takes part, so another installation with the same pass phrase can
    // read the result.
    EXPECT_EQ(enc, Base64_Enc(AESEncrypt("portable text", kPassPhrase)));
    EXPECT_EQ(AES_Base64_Dec(enc), "portable text");
    EXPECT_EQ(AES_Base64_Dec("not base64!"), "");
}

} // namespace
