// The Android host's parts that need no JVM: the text conversion JNI strings go through.
#include "platform/android/Utf16.h"
#include <gtest/gtest.h>

namespace {

// Checks Utf16::fromUtf8 and Utf16::toUtf8 against tables of named cases, first well-formed text
// in both directions, then broken input in each. The helper turns char8_t literals into
// std::string for those tables and stops at the first NUL, so the NUL case builds its string with
// a length instead.
std::string u8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(Utf16Conversion, WellFormedTextRoundTripsThroughTheUnitsJavaUses) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // The emoji is U+1F3AE: less 0x10000 that leaves 0xF3AE, whose upper bits 0x3C give 0xD83C and
    // lower ten bits 0x3AE give 0xDFAE.
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "Player 1", u"Player 1"},
        {"NUL stays one unit", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two-byte", u8(u8"Dürüm é"), u"Dürüm é"},
        {"CJK in the BMP", u8(u8"日本語 한국어"), u"日本語 한국어"},
        {"emoji as a surrogate pair", u8(u8"🎮"), std::u16string{0xD83C, 0xDFAE}},
        {"CJK outside the BMP", u8(u8"𠀋"), std::u16string{0xD840, 0xDC0B}},
        {"last code point", u8(u8"\U0010FFFF"), std::u16string{0xDBFF, 0xDFFF}},
        {"last of the BMP", u8(u8"\uFFFD\uFFFF"), std::u16string{0xFFFD, 0xFFFF}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message; EXPECT then lets the remaining cases run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16::fromUtf8(c.utf8), c.utf16);
        EXPECT_EQ(Utf16::toUtf8(c.utf16), c.utf8);
    }
}

TEST(Utf16Conversion, MalformedInputBecomesReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Utf8Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // These cases expect one U+FFFD for each bad byte, so the six bytes of the encoded surrogate
    // pair give six.
    const Utf8Case fromUtf8[] = {
        {"stray continuation",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"cut short", "a\xE6\x97", u"a\uFFFD\uFFFD"},
        {"modified UTF-8 NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"surrogates in modified UTF-8", "\xED\xA0\xBC\xED\xBE\xAE", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Utf8Case& c : fromUtf8) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16::fromUtf8(c.utf8), c.utf16);
    }
    struct Utf16Case {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    };
    // Here each unpaired unit gives one U+FFFD, and the "x" beside it must survive.
    const Utf16Case toUtf8[] = {
        {"lone high surrogate", std::u16string{0xD83D, u'x'}, fffd + "x"},
        {"lone high surrogate at the end", std::u16string{u'x', 0xD83D}, "x" + fffd},
        {"lone low surrogate", std::u16string{0xDC00}, fffd},
        {"reversed pair", std::u16string{0xDFAE, 0xD83C}, fffd + fffd},
    };
    for (const Utf16Case& c : toUtf8) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16::toUtf8(c.utf16), c.utf8);
    }
}

} // namespace
