#pragma once
// UTF-8 <-> code points for text rendering. Decoding never fails: every byte that does not
// start a well-formed sequence (stray continuation bytes, overlong forms, surrogates, values
// past U+10FFFF, sequences cut short) becomes one U+FFFD, and decoding goes on after it.
#include <string>
#include <string_view>

namespace qx {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

std::u32string decodeUtf8(std::string_view text);
// Code points that are not valid scalar values are written as U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);
std::string encodeUtf8(std::u32string_view text);

} // namespace qx
