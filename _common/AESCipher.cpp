/*
 * Turns text into hex-coded AES ciphertext and back, with an optional Base64 layer around the hex.
 * Encryption derives key bytes from the pass phrase, pads the text, runs the cipher and
 * hex-encodes the result; decryption walks the same steps backwards and trims white space last.
 * Both directions meet in runCipher, which expects whole blocks, so each caller rounds its length
 * up first. The device and application variants merely pick a pass phrase from CipherKeys and
 * delegate.
 */
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "engine/base/Log.h"
#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

constexpr std::size_t kBlock = 16;

// ECB over whole blocks with OpenSSL's AES-256 (padding off: the scheme pads with spaces).
bool runCipher(bool encrypt, const AESKey& key, const unsigned char* in, std::size_t size, unsigned char* out) {
    // A failed allocation leaves ctx null and ok false; each later step is guarded by ok, and
    // EVP_CIPHER_CTX_free accepts null, so every outcome leaves through the same cleanup.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = ctx && EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
    // EVP takes int lengths; chunks stay whole blocks.
    constexpr std::size_t kChunk = std::size_t(1) << 20;
    // The size must be a multiple of 16, as both callers ensure. A chunk of 2^20 bytes is one too,
    // so with padding off each update must return exactly as many bytes as it took, and a
    // different count is treated as failure.
    for (std::size_t done = 0; ok && done < size;) {
        const int n = static_cast<int>(std::min(kChunk, size - done));
        int produced = 0;
        ok = EVP_CipherUpdate(ctx, out + done, &produced, in + done, n) == 1 && produced == n;
        done += static_cast<std::size_t>(n);
    }
    int tail = 0;
    // With padding off the final call has nothing to write and fails if a partial block is left
    // over. Its pointer lies just past the data, which is why callers allocate one extra block.
    ok = ok && EVP_CipherFinal_ex(ctx, out + size, &tail) == 1 && tail == 0;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) QX_LOG_ERROR("cipher", "the AES implementation failed (%s)", encrypt ? "encrypt" : "decrypt");
    return ok;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

bool isTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string decryptTrimmed(std::string_view hexText, std::string_view passphrase) {
    std::string plain = AESDecryptWithPassphrase(AESHexDecode(hexText), passphrase);
    std::size_t end = plain.size();
    // Padding can't be told from the text's own trailing white space, so both go: "ab" plus 14
    // spaces gives "ab", and an all-space block gives "".
    while (end > 0 && isTrailingSpace(plain[end - 1]))
        --end;
    plain.resize(end);
    return plain;
}

// The view borrows the buffer without copying, so it must not outlive the vector.
std::string_view asText(const std::vector<unsigned char>& buffer) {
    return {reinterpret_cast<const char*>(buffer.data()), buffer.size()};
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

AESKey AESKeyBytes(std::string_view passphrase) {
    AESKey key{};
    // Checking both sizes means the view needs no terminating zero. "abc" gives 61 62 63 in hex,
    // followed by 29 zero bytes.
    for (std::size_t i = 0; i < key.size() && i < passphrase.size() && passphrase[i] != '\0'; ++i)
        key[i] = static_cast<unsigned char>(passphrase[i]);
    return key;
}

std::string AESEncryptWithKey(const AESKey& key, std::string_view text) {
    if (text.empty()) return {};
    // Rounds up to whole blocks: 16 bytes stay 16, while 17 become (17 + 15) / 16 * 16 = 32.
    const std::size_t padded = (text.size() + kBlock - 1) / kBlock * kBlock;
    std::vector<unsigned char> in(padded, ' ');
    std::copy(text.begin(), text.end(), in.begin());
    std::vector<unsigned char> out(padded + kBlock);
    if (!runCipher(true, key, in.data(), padded, out.data())) return {};
    return AESHexEncode({reinterpret_cast<const char*>(out.data()), padded});
}

std::string AESEncryptWithPassphrase(std::string_view text, std::string_view passphrase) {
    AESKey key = AESKeyBytes(passphrase);
    std::string hex = AESEncryptWithKey(key, text);
    // OPENSSL_cleanse is used because a plain memset on a dying local may be optimised away.
    OPENSSL_cleanse(key.data(), key.size());
    return hex;
}

std::string AESEncrypt(std::string_view text, std::string_view passphrase) {
    return AESEncryptWithPassphrase(text, passphrase);
}

std::string AESDecryptWithPassphrase(std::string_view cipherBytes, std::string_view passphrase) {
    if (cipherBytes.empty()) return {};
    const std::size_t padded = (cipherBytes.size() + kBlock - 1) / kBlock * kBlock;
    std::vector<unsigned char> in(padded, 0);
    std::copy(cipherBytes.begin(), cipherBytes.end(), in.begin());
    std::vector<unsigned char> out(padded + kBlock);
    AESKey key = AESKeyBytes(passphrase);
    const bool ok = runCipher(false, key, in.data(), padded, out.data());
    // Wiped before the result is checked, so the failure return leaves no key behind either.
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) return {};
    std::string plain;
    plain.reserve(padded);
    for (std::size_t b = 0; b < padded; b += kBlock) {
        const unsigned char* block = out.data() + b;
        // The search stops at the block's end, so a block without a zero byte contributes all 16.
        // A zero in one block doesn't end the text: the next block is still appended.
        const std::size_t n = std::find(block, block + kBlock, 0) - block;
        plain.append(reinterpret_cast<const char*>(block), n);
    }
    return plain;
}

std::string AESDecrypt(std::string_view hexText, std::string_view passphrase) {
    return decryptTrimmed(hexText, passphrase);
}

std::string AESDecrypt(const std::vector<unsigned char>& hexBuffer, std::string_view passphrase) {
    return decryptTrimmed(asText(hexBuffer), passphrase);
}

std::string AESEncryptWithDevice(std::string_view text) {
    // The returned key string is a temporary that lives until the full expression ends, so the
    // view passed on stays valid during the call.
    return AESEncryptWithPassphrase(text, CipherKeys::getInstalledEncID());
}

std::string AESDecryptWithDevice(std::string_view hexText) {
    if (hexText.empty()) return {};
    std::string plain = AESDecrypt(hexText, CipherKeys::getInstalledEncID());
    // An empty result is the sole trigger for the second key, so text that was only white space
    // takes this path too.
    if (plain.empty()) plain = AESDecrypt(hexText, CipherKeys::getInstalledUID());
    return plain;
}

std::string AESDecryptWithDevice(const std::vector<unsigned char>& hexBuffer) {
    std::string plain = AESDecrypt(hexBuffer, CipherKeys::getInstalledEncID());
    if (plain.empty()) plain = AESDecrypt(hexBuffer, CipherKeys::getInstalledUID());
    return plain;
}

std::string AES_Base64_Enc(std::string_view text) {
    return Base64_Enc(AESEncryptWithPassphrase(text, CipherKeys::getAppEncKey()));
}

std::string AES_Base64_Dec(std::string_view base64) {
    // Base64 wraps the hex text, not the raw cipher bytes, so its output goes to the hex-reading
    // AESDecrypt. One block is 32 hex digits, or 44 Base64 characters.
    return AESDecrypt(Base64_Dec(base64), CipherKeys::getAppEncKey());
}

std::string Base64_Enc(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts stop bytes above 127 from sign-extending; v then fits 24 bits and v >> 18
        // stays within the 64-entry table.
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and "==", two give three and "=": "M" becomes "TQ==",
    // "Ma" becomes "TWE=".
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64_Dec(std::string_view base64) {
    std::string out;
    out.reserve(base64.size() / 4 * 3 + 3);
    unsigned acc = 0;
    int bits = 0;
    for (char c : base64) {
        if (c == '=') break;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') continue;
        const char* at = c ? std::find(kBase64, kBase64 + 64, c) : kBase64 + 64;
        if (at == kBase64 + 64) return {};
        // At most 12 bits are pending here, so the mask drops only bits already written. For "TQ",
        // 19 * 64 + 16 = 1232 with 12 bits; shifting right by 4 gives 77, "M", and the 4 bits left
        // are never output.
        acc = (acc << 6 | static_cast<unsigned>(at - kBase64)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

std::string AESHexEncode(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Unsigned, so that b >> 4 can't become a negative index.
        const auto b = static_cast<unsigned char>(bytes[i]);
        hex[2 * i] = kDigits[b >> 4];
        hex[2 * i + 1] = kDigits[b & 15];
    }
    return hex;
}

std::string AESHexDecode(std::string_view hexText) {
    // Halving rounds down, which keeps index 2 * i + 1 inside the text for odd lengths.
    std::string bytes(hexText.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(hexValue(hexText[2 * i]) * 16 + hexValue(hexText[2 * i + 1]));
    return bytes;
}
