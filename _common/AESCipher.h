#pragma once
// The one cipher scheme of the stored data: AES-256 (FIPS-197) in ECB mode, each 16-byte
// block on its own, no IV, space padding, lowercase hexadecimal text as the stored form.
// The keys are in CipherKeys.h. Texts are byte strings.
//
// - Key bytes: the first 32 bytes of the pass phrase, copying stops at a zero byte, then
//   zero-filled to 32. A longer pass phrase acts as its first 32 bytes; one that starts
//   with a zero byte acts as the all-zero key.
// - Encryption: the last block is filled up to 16 bytes with spaces (0x20); a length that
//   is a multiple of 16 gets no extra block; "" encrypts to "". Output: 32 hex digits per
//   block ("%02x").
// - Decryption: hex digits in pairs (0-9, a-f, A-F; any other character counts as 0; a last
//   unpaired character, such as the newline of an encrypted file, is ignored); a short last
//   block is zero-filled; each block contributes its bytes up to its first zero byte; then
//   trailing white space (space, \t, \n, \v, \f, \r) is removed from the whole text. So the
//   padding goes, and with it any white space at the end of the plain text.
//
// Nothing here reports an error: a wrong key or damaged data gives unreadable or empty text
// (callers treat "" as missing and a JSON parse error as an unreadable file). Should the
// cipher library itself fail (out of memory) the result is "" and one error line is logged.
// Thread-safe; all state is per call.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using AESKey = std::array<unsigned char, 32>;

// The key bytes rule above.
AESKey AESKeyBytes(std::string_view passphrase);
// Encryption with ready key bytes: the same as AESEncryptWithPassphrase after the key rule.
std::string AESEncryptWithKey(const AESKey& key, std::string_view text);

// Hex form of the ciphertext of text under passphrase. AESEncrypt is the same.
std::string AESEncryptWithPassphrase(std::string_view text, std::string_view passphrase);
std::string AESEncrypt(std::string_view text, std::string_view passphrase);
// Decrypts raw cipher bytes (zero-filled short last block, each block's bytes up to its first
// zero byte), without removing trailing white space.
std::string AESDecryptWithPassphrase(std::string_view cipherBytes, std::string_view passphrase);
// Hex form in, plain text out (text form, and buffer form over the bytes of a file).
std::string AESDecrypt(std::string_view hexText, std::string_view passphrase);
std::string AESDecrypt(const std::vector<unsigned char>& hexBuffer, std::string_view passphrase);

// Under the device key (CipherKeys::getInstalledEncID). Decryption that gives "" tries once
// more with the installed UID alone as pass phrase and returns that result; the text form
// does not retry for an empty hexText (the result is "" either way).
std::string AESEncryptWithDevice(std::string_view text);
std::string AESDecryptWithDevice(std::string_view hexText);
std::string AESDecryptWithDevice(const std::vector<unsigned char>& hexBuffer);

// Base64 (RFC 4648 standard alphabet, '=' padding, no line breaks) of the hex form under the
// application pass phrase, and back.
std::string AES_Base64_Enc(std::string_view text);
std::string AES_Base64_Dec(std::string_view base64);
// Decoding skips ASCII white space and stops at the first '='; any other character outside
// the alphabet makes the result "". A trailing incomplete group contributes its whole bytes.
std::string Base64_Enc(std::string_view bytes);
std::string Base64_Dec(std::string_view base64);

// Hex helpers of the stored form.
std::string AESHexEncode(std::string_view bytes);
std::string AESHexDecode(std::string_view hexText);
