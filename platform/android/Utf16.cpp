/*
 * Converts between UTF-8 and UTF-16 one code point at a time, splitting and joining surrogate
 * pairs here and leaving the UTF-8 side to the engine's helpers.
 */
#include "platform/android/Utf16.h"
#include "engine/render/Utf8.h"

std::u16string Utf16::fromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (char32_t c : qx::decodeUtf8(utf8)) {
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten, 0x200,
            // give 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

std::string Utf16::toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            qx::appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // Skips the low surrogate just consumed.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            qx::appendUtf8(out, qx::kReplacementCharacter);
        } else {
            qx::appendUtf8(out, unit);
        }
    }
    return out;
}
