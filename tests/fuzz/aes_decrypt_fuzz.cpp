// Arbitrary text as the hex form (and as raw cipher bytes and Base64) through every
// decryption entry; the scheme's properties on the way. The first byte picks the length of
// the pass phrase taken from the next bytes.
#include "tests/fuzz/FuzzEnvironment.h"
#include <algorithm>
#include <vector>

namespace {

bool endsInWhiteSpace(const std::string& s) {
    return !s.empty() && std::string_view(" \t\n\v\f\r").find(s.back()) != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t passLength = std::min<std::size_t>(data[0] % 40, size - 1);
    const std::string_view pass(reinterpret_cast<const char*>(data) + 1, passLength);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1 + passLength, size - 1 - passLength);

    const std::string plain = AESDecrypt(text, pass);
    const std::vector<unsigned char> buffer(text.begin(), text.end());
    FUZZ_CHECK(AESDecrypt(buffer, pass) == plain);
    FUZZ_CHECK(!endsInWhiteSpace(plain));
    FUZZ_CHECK(plain.find('\0') == std::string::npos);
    FUZZ_CHECK(plain.size() <= (text.size() / 2 + 15) / 16 * 16);

    const std::string raw = AESDecryptWithPassphrase(text, pass);
    FUZZ_CHECK(raw.size() <= (text.size() + 15) / 16 * 16);
    (void)AESDecryptWithDevice(text);
    (void)AESDecryptWithDevice(buffer);
    (void)AES_Base64_Dec(text);

    // Encryption and back: the text less what the scheme drops (the rest of a block after a
    // zero byte, white space at the end).
    const std::string hex = AESEncryptWithPassphrase(text, pass);
    FUZZ_CHECK(hex.size() == (text.size() + 15) / 16 * 32);
    std::string expected;
    for (std::size_t b = 0; b < text.size(); b += 16) {
        const std::string_view block = text.substr(b, 16);
        expected.append(block.substr(0, block.find('\0')));
    }
    while (endsInWhiteSpace(expected))
        expected.pop_back();
    FUZZ_CHECK(AESDecrypt(hex, pass) == expected);
    FUZZ_CHECK(Base64_Dec(Base64_Enc(text)) == text);
    return 0;
}
