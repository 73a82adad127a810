#pragma once
// UTF-8 (the library's texts) <-> UTF-16 (Java's strings). JNI's own "UTF" functions speak
// modified UTF-8, which writes a character outside the Basic Multilingual Plane (an emoji)
// as two three-byte surrogates and U+0000 as two bytes: texts cross the JNI boundary as
// UTF-16 through these instead.
//
// Neither direction fails: a byte sequence that is not well-formed UTF-8 becomes one U+FFFD
// per bad byte (as engine/render/Utf8.h decodes), and an unpaired surrogate in UTF-16
// becomes one U+FFFD. Well-formed text round-trips byte for byte.
#include <string>
#include <string_view>

class Utf16 {
public:
    static std::u16string fromUtf8(std::string_view utf8);
    static std::string toUtf8(std::u16string_view utf16);

    Utf16() = delete;
};
