/*
 * Pins the exact results of the string, URL and time helpers, largely through tables of input and
 * expected output that a loop compares row by row. The text helpers are called with plain values
 * and share nothing between tests. The system-GMT test differs: it gets its offset from a
 * recording host and works through the PlatformManager singleton, so it resets that on entry and
 * exit. Checks that read the running clock use tolerances, bounds or text lengths instead of fixed
 * values.
 */
#include "_common/PlatformManager.h"
#include "_common/StrUtil.h"
#include "_common/TimeUtil.h"
#include "_common/UrlUtil.h"
#include "tests/common/RecordingHostBridge.h"
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(Formatting, BufferLimitsCutTheResult) {
    std::string hundred(100, 'x');
    // One place of the 64 goes to the terminating zero, so 100 characters come back as 63; in the
    // same way 2000 come back as 1023 from the larger buffer.
    EXPECT_EQ(FORMAT_STR64("%s", hundred.c_str()), std::string(63, 'x'));
    std::string big(2000, 'y');
    EXPECT_EQ(FORMAT_STR1024("%s", big.c_str()).size(), 1023u);
    EXPECT_EQ(StrUtil::format("%d-%s", 7, "a"), "7-a");
}

TEST(Formatting, NumbersAsTable) {
    struct Case {
        std::string got, want;
    };
    // 4000000000 does not fit a signed 32-bit integer and 18446744073709551615 is the largest
    // unsigned 64-bit one, so these rows fail if a value passes through a narrower or signed type.
    // File sizes divide by 1024 (1536 gives 1.5KB), number sizes by 1000 (1500 gives 1.5K). A
    // whole quotient shows no decimals, and a file size of zero has no unit.
    const Case cases[] = {
        {INT2STR(-5), "-5"},
        {INT2STR(4000000000u), "4000000000"},
        {INT2STR(123456789012LL), "123456789012"},
        {INT2STR(18446744073709551615ULL), "18446744073709551615"},
        {INT2STR(2.5), "2"}, // "%.0f" rounds half to even
        {INT2STR(3.5), "4"},
        {INT2COMMASTR(-123), "-123"},
        {INT2COMMASTR(-1234), "-1,234"},
        {INT2COMMASTR(1234567), "1,234,567"},
        {INT2COMMASTR(100), "100"},
        {INT2COMMASTR(1000.4), "1,000"},
        {MAKECOMMASTR("12345"), "12,345"},
        {StrUtil::toNumberCommaVal(0), "0"},
        {StrUtil::toNumberCommaVal(1000), "1,000"},
        {StrUtil::toNumberCommaVal(999999), "999,999"},
        {StrUtil::toFileSizeVal(0), "0"},
        {StrUtil::toFileSizeVal(500), "500B"},
        {StrUtil::toFileSizeVal(1536), "1.5KB"},
        {StrUtil::toFileSizeVal(2048), "2KB"},
        {StrUtil::toFileSizeVal(3ull << 30), "3GB"},
        {StrUtil::toNumberSizeVal(999), "999"},
        {StrUtil::toNumberSizeVal(1500), "1.5K"},
        {StrUtil::toNumberSizeVal(2000), "2K"},
        {StrUtil::toNumberSizeVal(2500000), "2.5M"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Trimming, AsTable) {
    struct Case {
        std::string in, left, right, both;
    };
    // The last row holds all six ASCII whitespace characters around an inner space, which has to
    // survive. Text of nothing but spaces becomes empty from either side.
    const Case cases[] = {
        {"a ", "a ", "a", "a"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"\t\n x y \r\v\f", "x y \r\v\f", "\t\n x y", "x y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrUtil::TrimLeft(c.in), c.left);
        EXPECT_EQ(StrUtil::TrimRight(c.in), c.right);
        EXPECT_EQ(StrUtil::Trim(c.in), c.both);
    }
}

TEST(Searching, PositionsCutsAndPaths) {
    // Positions count from zero at the front, for the reverse searches too: the last 'c' of
    // "abcabc" is at 5. Text that isn't found gives -1, and so does a null search string.
    EXPECT_EQ(StrUtil::FindCharPos("abcabc", 'c'), 2);
    EXPECT_EQ(StrUtil::ReverseFindCharPos("abcabc", 'c'), 5);
    EXPECT_EQ(StrUtil::FindCharPos("abc", 'z'), -1);
    EXPECT_EQ(StrUtil::FindStrPos("abcabc", "ca"), 2);
    EXPECT_EQ(StrUtil::ReverseFindStrPos("abcabc", "ab"), 3);
    EXPECT_EQ(StrUtil::FindStrPos("abc", nullptr), -1);
    EXPECT_EQ(StrUtil::Left("hello", 2), "he");
    // Counts beyond the end are cut to what is there. A start beyond the end gives an empty string
    // in Mid, where std::string::substr would throw.
    EXPECT_EQ(StrUtil::Left("hello", 20), "hello");
    EXPECT_EQ(StrUtil::Right("hello", 3), "llo");
    EXPECT_EQ(StrUtil::Right("hello", 30), "hello");
    EXPECT_EQ(StrUtil::Mid("hello", 1, 3), "ell");
    EXPECT_EQ(StrUtil::Mid("hello", 3, 30), "lo");
    EXPECT_EQ(StrUtil::Mid("hello", 9, 1), "");
    EXPECT_TRUE(StrUtil::isPrefix("p_save.dat", "p_"));
    // The text may be shorter than the prefix or postfix; that is a plain mismatch, not a read
    // past its end.
    EXPECT_FALSE(StrUtil::isPrefix("p", "p_"));
    EXPECT_TRUE(StrUtil::isPostfix("a.dat", ".dat"));
    EXPECT_FALSE(StrUtil::isPostfix("at", ".dat"));
    EXPECT_EQ(StrUtil::getExtention("dir/file.tar.gz"), "gz");
    // Only the part after the last dot counts ("tar.gz" gives "gz"), and a dot in first place
    // starts no extension.
    EXPECT_EQ(StrUtil::getExtention(".hidden"), "");
    EXPECT_EQ(StrUtil::getExtention("noext"), "");
    EXPECT_EQ(StrUtil::getOnlyFileName("a/b/c.png"), "c.png");
    EXPECT_EQ(StrUtil::getOnlyFileName("/root"), "/root");
    // The folders go as well as the extension, so the result can't be used as a path to the same
    // file.
    EXPECT_EQ(StrUtil::removeExtention("a/b/c.png"), "c");
    EXPECT_EQ(StrUtil::ToLower("AbC1"), "abc1");
    EXPECT_EQ(StrUtil::ToUpper("AbC1"), "ABC1");
    // Empty text passes because it holds no character that breaks the rule; callers that need a
    // letter must check for emptiness themselves.
    EXPECT_TRUE(StrUtil::IsOnlyAlphabet(""));
    EXPECT_TRUE(StrUtil::IsOnlyAlphabet("abcXYZ"));
    EXPECT_FALSE(StrUtil::IsOnlyAlphabet("ab1"));
}

TEST(Utf8, ValidAndInvalidForms) {
    struct Case {
        std::string text;
        bool valid;
        int errorPos;
    };
    // The position depends on the kind of error: a sequence cut off by the end of the text reports
    // its lead byte (1 in "a\xC3"), while a wrong byte inside a sequence reports that byte (3, the
    // 'z').
    const Case cases[] = {
        {"plain", true, -1},
        {"\xD0\x9F\xD1\x80\xD0\xB8", true, -1},     // Cyrillic
        {"\xE3\x81\x93\xF0\x9F\x98\x80", true, -1}, // kana + emoji
        {"ab\x80", false, 2},                       // stray continuation
        {"a\xC3", false, 1},                        // truncated
        {"a\xE3\x81z", false, 3},                   // bad continuation
        {"\xED\xA0\x80", false, 0},                 // encoded surrogate
        {"\xF8\x88\x80\x80\x80", false, 0},         // 5-byte form
    };
    for (const Case& c : cases) {
        int pos = -1;
        EXPECT_EQ(StrUtil::isValidUTF8(c.text, &pos), c.valid) << c.text;
        // The position is compared for invalid text only, so what the call leaves in it for valid
        // text is not pinned.
        if (!c.valid) {
            EXPECT_EQ(pos, c.errorPos) << c.text;
        }
    }
}

TEST(Replacing, ScansOnAfterTheInsertedText) {
    EXPECT_EQ(StrUtil::ReplaceString("abcabc", "abc", ""), "");
    // The search goes on behind the inserted text. If it looked at the new dots again, each would
    // be replaced in turn and the loop would never end.
    EXPECT_EQ(StrUtil::ReplaceString("a.b", ".", ".."), "a..b");
    EXPECT_EQ(StrUtil::ReplaceString("aaa", "a", "aa"), "aaaaaa");
    // An empty search string would match at every position, so the text comes back unchanged.
    EXPECT_EQ(StrUtil::ReplaceString("abc", "", "x"), "abc");
    EXPECT_EQ(_replaceStr("x-y-z", "-", "+"), "x+y+z");
}

TEST(Splitting, TokensWithQuotedFields) {
    struct Case {
        std::string text, sep;
        Strings want;
    };
    // Empty text gives one empty token, not an empty list, and a separator at the end adds an
    // empty last token. A separator inside quotes doesn't split, and a separator may be longer
    // than one character.
    const Case cases[] = {
        {"", ",", {""}},
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"\"x,y\",z", ",", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\",2", ",", {"say \"\"hi\"\"", "2"}}, // doubled marks are kept
        {"k,\"open", ",", {"k", "ope"}},                        // loses its last character
        {"a::b::c", "::", {"a", "b", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrUtil::getTokens(c.text, c.sep), c.want) << c.text;
    EXPECT_EQ(StrUtil::componentsSeparatedByString("a&&b&", "&"), (Strings{"a", "", "b", ""}));
    EXPECT_EQ(StrUtil::componentsSeparatedByString("", "&"), (Strings{""}));
}

TEST(Splitting, ParamsAndQueryStrings) {
    auto params = StrUtil::getTokenParams("a=1;b=2;junk;a=3", ";", "=");
    // "junk" has no "=" and is left out, and the later a=3 replaces a=1, which leaves two entries.
    EXPECT_EQ(params.size(), 2u);
    EXPECT_EQ(params["a"], "3");
    EXPECT_EQ(params["b"], "2");
    auto q = StrUtil::convQueryStringToMap("name=J%C3%B6rg+X&plus=1%2B1&empty=&bare&k%3D=v");
    EXPECT_EQ(q["name"], "J\xC3\xB6rg X");
    EXPECT_EQ(q["plus"], "1 1"); // an encoded plus also becomes a space
    EXPECT_EQ(q["empty"], "");
    // Asked with count, because indexing a standard map would insert the missing key.
    EXPECT_EQ(q.count("bare"), 0u);
    // The pair is split at "=" before the escapes are decoded; otherwise the encoded "=" would end
    // the key at "k".
    EXPECT_EQ(q["k="], "v");
    auto u = StrUtil::convQueryStringToUnorderedMap("a=%41&b=c+d");
    // Unlike the map version above, this one leaves escapes and plus signs as they are.
    EXPECT_EQ(u["a"], "%41");
    EXPECT_EQ(u["b"], "c+d");
    // Each character of the last argument is a separator by itself, and indexes start at zero.
    EXPECT_EQ(StrUtil::Token("1,2;3", 2, ",;"), "3");
    EXPECT_EQ(StrUtil::TokenCount("1,2;3", ",;"), 3);
    EXPECT_DOUBLE_EQ(StrUtil::TokenF("1,2.5", 1, ","), 2.5);
    EXPECT_EQ(StrUtil::TokenL("7,8", 0, ","), 7);
    struct ArgCase {
        const char* text;
        int index;
        const char* want;
    };
    // The result runs from the start of the indexed token to the end of the text, later separators
    // included. Empty tokens count: in "a,,b" the "b" has index 2. An index that is negative or
    // too high gives an empty string.
    const ArgCase args[] = {
        {"say hello, world", 1, "hello, world"},
        {"say hello, world", 0, "say hello, world"},
        {"1,2;3", 2, "3"},
        {"1,2;3", 3, ""},
        {"a,,b", 2, "b"},
        {"a,", 1, ""},
        {"abc", 1, ""},
        {"abc", -1, ""},
        {"", 0, ""},
    };
    for (const ArgCase& c : args)
        EXPECT_EQ(StrUtil::TokenArg(c.text, c.index, ",; "), c.want) << c.text;
}

TEST(UrlEncoding, RoundTripAndEdges) {
    EXPECT_EQ(URLencode("a b&c"), "a+b%26c");
    EXPECT_EQ(URLdecode("a+b%26c"), "a b&c");
    // The slash is escaped too, and the two UTF-8 bytes of one letter are escaped one by one.
    // Encoding writes lowercase hex digits; decoding takes both cases.
    EXPECT_EQ(URLencode("-._~AZaz09/\xC3\xA9"), "-._~AZaz09%2f%c3%a9");
    EXPECT_EQ(URLdecode("%2F%2f"), "//");
    EXPECT_EQ(URLdecode("50%"), "50");    // a lone '%' is dropped
    EXPECT_EQ(URLdecode("a%4"), "a4");    // fewer than two characters after it
    EXPECT_EQ(URLdecode("%zz!"), "%zz!"); // not hex: kept as it is
    EXPECT_EQ(__url2UniqueName("https://a.b/c/d.png"), "httpsa.bcd.png");
    EXPECT_EQ(from_hex('F'), 15);
    EXPECT_EQ(from_hex('g'), -1);
    EXPECT_EQ(to_hex(10), 'a');
    std::string all;
    // The counter is an int because a char could never reach 256. The text includes a zero byte,
    // so both functions must go by the string's length.
    for (int c = 0; c < 256; ++c)
        all += char(c);
    EXPECT_EQ(URLdecode(URLencode(all)), all);
}

TEST(TimeTexts, SecondsToString) {
    struct Case {
        long long seconds;
        bool flag;
        const char* want;
    };
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit. The flag keeps the hours when they are
    // zero: 59 seconds give 00:59 without it and 00:00:59 with it.
    const Case cases[] = {
        {90061, false, "1day 01:01:01"}, {59, false, "00:59"}, {59, true, "00:00:59"},
        {3600, false, "01:00:00"},       {0, false, "00:00"},  {86400 * 3 + 5, true, "3day 00:00:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(secondsToString(c.seconds, c.flag), c.want) << c.seconds;
}

// GMT plus the device's offset, counted once, whatever the process's own zone is.
TEST(TimeTexts, SystemGmtIsGmtPlusTheOffsetTheHostReports) {
    ScopedRecordingHost host;
    PlatformManager::getInstance()->resetForTesting();
    host->answers = {{"getDeviceTimeZone", 9.5f}};
    EXPECT_EQ(timeTostringWithSystemGMT(0), "1970/01/01 09:30:00");
    // The answer changes without a reset in between, so the offset has to be asked for on each
    // call and not remembered.
    host->answers = {{"getDeviceTimeZone", -5.0f}};
    EXPECT_EQ(timeTostringWithSystemGMT(1767225600), "2025/12/31 19:00:00");
    host->answers.clear(); // no such host method: GMT
    EXPECT_EQ(timeTostringWithSystemGMT(1767225600), "2026/01/01 00:00:00");
    PlatformManager::getInstance()->resetForTesting();
}

TEST(TimeTexts, DatesAndClock) {
    EXPECT_EQ(__getNextDayStr("20261231"), "20270101");
    // 2024 is a leap year, so the 28th of February is followed by the 29th.
    EXPECT_EQ(__getNextDayStr("20240228"), "20240229");
    EXPECT_EQ(__getNextDayStr("bad"), "");
    EXPECT_EQ(timeTostring(0, 9.0f), "1970/01/01 09:00:00");
    // 86399 is 23:59:59 on the first day; half an hour less gives 23:29:59, so a negative fraction
    // must not be rounded to a whole hour.
    EXPECT_EQ(timeTostring(86399, -0.5f), "1970/01/01 23:29:59");
    EXPECT_EQ(timeTostring(0, 5.75f), "1970/01/01 05:45:00");
    // A NaN offset counts as zero. Converting NaN to an integer is undefined in C++, so it must be
    // caught before that.
    EXPECT_EQ(timeTostring(0, std::nanf("")), "1970/01/01 00:00:00");
    double now = __getLocalGmtTime();
    // The clock is read again inside the call, and the half second allows for the time between
    // both readings.
    EXPECT_NEAR(__getCalcTick(10) - now, 10, 0.5);
    EXPECT_NEAR(__getDuration(__getCalcTickStr(-5)), 5, 0.5);
    std::int64_t remain = __getTodayRemainSecs();
    EXPECT_GT(remain, 0);
    // A local day lasts 25 hours when the clocks are set back.
    EXPECT_LE(remain, 25 * 3600);
    EXPECT_EQ(__getDateStr(0).size(), 10u);
    EXPECT_EQ(__getCurDataTimeStr().size(), 14u);
}

} // namespace
