/*
 * Checks the JSON helpers: getters that convert a member to the wanted type or give the caller's
 * default, a parser that bounds nesting and number size, and the functions that shorten JSON text
 * and restore it. The getters run from one table, where a row holds what each getter must give for
 * one member of a shared document. The parser is compared with plain RapidJSON on valid text, and
 * on bad text the tests look at the return value, the reason and the state of the document.
 */
#include "_common/JsonUtil.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>
#include <string>

namespace {

constexpr const char* kDoc = R"({
  "str": "abc", "five": 5, "one": 1, "neg": -7, "u32": 3000000000, "i64": -5000000000,
  "u64": 18446744073709551615, "half": 2.5, "three": 3.0, "exp": 1e2, "yes": true, "no": false,
  "nul": null, "arr": [1], "obj": {"x": 1},
  "s12": "12abc", "sYES": "YES", "sNo": "No", "s1": "1", "s0": "0", "sneg": "-5",
  "spad": "  42", "sfloat": "3.75e1x", "sbig": "99999999999", "snan": "nan", "st": "t",
  "sy": "y", "sTrue": "TRUE", "sf": "F", "sn": "n", "syes ": "yes ", "empty": "",
  "nulbyte": "a\u0000b"
})";

// Defaults, chosen apart from every value the members give.
const std::string kStr = "dflt";
constexpr std::int32_t kI32 = -1;
constexpr std::int64_t kI64 = -2;
constexpr std::uint32_t kU32 = 7;
constexpr std::uint64_t kU64 = 8;
constexpr double kDbl = -3.5;

enum Tri { F, T, D }; // false, true, the default (checked with both defaults)

// The expected result of each getter for one member. A column that repeats a default constant,
// such as kI32, means the getter could not convert the value. Column b belongs to getJsonBoolValue
// and b2 to getJsonBool2Value, which differ: the number 5 gives the default from the first and
// true from the second.
struct Row {
    const char* member;
    std::string str;
    std::int32_t i32;
    std::int64_t i64;
    std::uint32_t u32;
    std::uint64_t u64;
    double dbl;
    Tri b, b2;
};

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Numbers outside the target type give the default instead of wrapping: 3000000000 as int32 gives
// -1, and -7 as uint32 gives 7. A number written with a point or exponent gives the default from
// the integer getters even when it is whole, as 3.0 is. Null reads as 0 for a double but as the
// default for the other types.
TEST(JsonGetters, EveryGetterOverEveryMemberKind) {
    rapidjson::Document doc;
    ASSERT_TRUE(parseJsonSafely(kDoc, doc));
    // Strings convert by their leading number, and text without one gives 0, not the default. So
    // "3.75e1x" is 3 for the integer getters, which stop at the point, and 37.5 for the double.
    // The first bool getter takes words such as "YES", "t" or "F" and gives the default for "1",
    // while the second takes a nonzero leading number as true and "YES" as false.
    const Row rows[] = {
        // member     string        int32  int64         uint32       uint64       double    bool bool2
        {"str", "abc", 0, 0, 0, 0, 0, D, F},
        {"five", "5", 5, 5, 5, 5, 5, D, T},
        {"one", "1", 1, 1, 1, 1, 1, D, T},
        {"neg", "-7", -7, -7, kU32, kU64, -7, D, T},
        {"u32", "3000000000", kI32, 3000000000, 3000000000u, 3000000000u, 3e9, D, D},
        {"i64", "-5000000000", kI32, -5000000000, kU32, kU64, -5e9, D, D},
        {"u64", "18446744073709551615", kI32, kI64, kU32, kU64Max, 18446744073709551615.0, D, D},
        {"half", "2.500000", kI32, kI64, kU32, kU64, 2.5, D, D},
        {"three", "3.000000", kI32, kI64, kU32, kU64, 3, D, D},
        {"exp", "100.000000", kI32, kI64, kU32, kU64, 100, D, D},
        {"yes", "true", kI32, kI64, kU32, kU64, 0, T, D},
        {"no", "false", kI32, kI64, kU32, kU64, 0, F, D},
        {"nul", kStr, kI32, kI64, kU32, kU64, 0, D, D},
        {"arr", kStr, kI32, kI64, kU32, kU64, kDbl, D, D},
        {"obj", kStr, kI32, kI64, kU32, kU64, kDbl, D, D},
        {"absent", kStr, kI32, kI64, kU32, kU64, kDbl, D, D},
        {"s12", "12abc", 12, 12, 12, 12, 12, D, T},
        {"sYES", "YES", 0, 0, 0, 0, 0, T, F},
        {"sNo", "No", 0, 0, 0, 0, 0, F, F},
        {"s1", "1", 1, 1, 1, 1, 1, D, T},
        {"s0", "0", 0, 0, 0, 0, 0, D, F},
        {"sneg", "-5", -5, -5, 0, 0, -5, D, T},
        {"spad", "  42", 42, 42, 42, 42, 42, D, T},
        {"sfloat", "3.75e1x", 3, 3, 3, 3, 37.5, D, T},
        // As a 32-bit long, widened: the 64-bit getter saturates a text at the 32-bit limit.
        {"sbig", "99999999999", 2147483647, 2147483647, 4294967295u, 99999999999, 99999999999, D, T},
        {"snan", "nan", 0, 0, 0, 0, 0, D, F},
        {"st", "t", 0, 0, 0, 0, 0, T, F},
        {"sy", "y", 0, 0, 0, 0, 0, T, F},
        {"sTrue", "TRUE", 0, 0, 0, 0, 0, T, F},
        {"sf", "F", 0, 0, 0, 0, 0, F, F},
        {"sn", "n", 0, 0, 0, 0, 0, F, F},
        {"syes ", "yes ", 0, 0, 0, 0, 0, D, F},
        {"empty", "", 0, 0, 0, 0, 0, D, F},
        {"nulbyte", std::string("a\0b", 3), 0, 0, 0, 0, 0, D, F},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.member);
        EXPECT_EQ(getJsonStringValue(doc, r.member, kStr), r.str);
        EXPECT_EQ(getJsonInt32Value(doc, r.member, kI32), r.i32);
        EXPECT_EQ(getJsonInt64Value(doc, r.member, kI64), r.i64);
        EXPECT_EQ(getJsonUint32Value(doc, r.member, kU32), r.u32);
        EXPECT_EQ(getJsonUint64Value(doc, r.member, kU64), r.u64);
        EXPECT_EQ(getJsonDoubleValue(doc, r.member, kDbl), r.dbl);
        // Both defaults are tried because one alone cannot tell a real answer from a default that
        // happens to equal it.
        for (bool dflt : {false, true}) {
            EXPECT_EQ(getJsonBoolValue(doc, r.member, dflt), r.b == D ? dflt : r.b == T);
            EXPECT_EQ(getJsonBool2Value(doc, r.member, dflt), r.b2 == D ? dflt : r.b2 == T);
        }
    }
}

TEST(JsonGetters, ANonObjectOrANullNameGivesTheDefault) {
    rapidjson::Document doc;
    ASSERT_TRUE(parseJsonSafely(R"([{"a": 1}, "a", 3, null])", doc));
    // An array, a string, a number and a null. RapidJSON's own member lookup asserts that it is
    // given an object, so the getters must check the kind first.
    const rapidjson::Value* values[] = {&doc, &doc[1], &doc[2], &doc[3]};
    for (const rapidjson::Value* v : values) {
        EXPECT_EQ(getJsonInt32Value(*v, "a", 9), 9);
        EXPECT_EQ(getJsonStringValue(*v, "a", "d"), "d");
        EXPECT_EQ(getJsonDoubleValue(*v, "a", 1.5), 1.5);
        EXPECT_TRUE(getJsonBoolValue(*v, "a", true));
    }
    // The one element that is an object does give 1, so the defaults above came from the kind of
    // value and not from the name.
    EXPECT_EQ(getJsonInt32Value(doc[0], "a", 9), 1);
    EXPECT_EQ(getJsonInt32Value(doc[0], nullptr, 9), 9);
    EXPECT_EQ(getJsonUint64Value(doc[0], nullptr, 9), 9u);
}

// Builds balanced text: depth 2 gives "[[]]".
std::string nested(int depth, const char* open = "[", const char* close = "]") {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

TEST(JsonParse, RefusesNestingDeeperThanTheLimit) {
    rapidjson::Document doc;
    std::string why;
    // The limit itself is still accepted: 64 levels parse and 65 do not.
    EXPECT_TRUE(parseJsonSafely(nested(kJsonMaxDepth), doc, &why));
    EXPECT_FALSE(parseJsonSafely(nested(kJsonMaxDepth + 1), doc, &why));
    EXPECT_TRUE(doc.HasParseError());
    EXPECT_NE(why.find("nested deeper than 64"), std::string::npos) << why;
    // Far deeper than any stack would survive with a recursive parser.
    EXPECT_FALSE(parseJsonSafely(nested(1000000), doc, &why));
    // These 200000 objects are never closed, so the text is malformed too; what matters is that
    // the call returns.
    std::string objects;
    for (int i = 0; i < 200000; ++i)
        objects += "{\"a\":";
    EXPECT_FALSE(parseJsonSafely(objects, doc));
    // Mixed containers count together.
    std::string mixed;
    // Even levels open an array and odd levels an object, so a depth of 2 would give [{"k":1}].
    // The closing loop runs backwards with the same parity test to match them.
    for (int i = 0; i < kJsonMaxDepth; ++i)
        mixed += i % 2 ? "{\"k\":" : "[";
    mixed += "1";
    for (int i = kJsonMaxDepth - 1; i >= 0; --i)
        mixed += i % 2 ? "}" : "]";
    EXPECT_TRUE(parseJsonSafely(mixed, doc, &why)) << why;
}

TEST(JsonParse, BracketsInsideStringsDoNotCount) {
    rapidjson::Document doc;
    const std::string brackets(1000, '[');
    std::string why;
    // The escaped quote must not end the string, or the brackets after it would be taken for
    // structure.
    ASSERT_TRUE(parseJsonSafely(R"({"a": ")" + brackets + R"(\"[[", "b": 1})", doc, &why)) << why;
    EXPECT_EQ(getJsonStringValue(doc, "a"), brackets + "\"[[");
    EXPECT_EQ(getJsonInt32Value(doc, "b"), 1);
    // Here the quote after the two backslashes does end the string, since the backslash before it
    // is itself escaped.
    ASSERT_TRUE(parseJsonSafely(R"({"\\": "\\", "k[": [[]]})", doc, &why)) << why;
    EXPECT_EQ(getJsonStringValue(doc, "\\"), "\\");
}

// Writing both documents out lets them be compared as text, which covers member order and repeated
// names too.
std::string toText(const rapidjson::Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

TEST(JsonParse, ValidDocumentsReadAsThePlainParserReadsThem) {
    const char* texts[] = {
        kDoc,
        R"([1, -0, 0.5e-3, 1E+2, "\u00e9\ud83d\ude00", true, false, null, {}, []])",
        "  {\"dup\": 1, \"dup\": 2}  ",
        "\"just a string\"",
        "123456789012345678901234567890",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        rapidjson::Document plain, safe;
        plain.Parse(text);
        // The plain parser must accept the text first, otherwise two failed documents would
        // compare as equal.
        ASSERT_FALSE(plain.HasParseError());
        ASSERT_TRUE(parseJsonSafely(text, safe));
        EXPECT_EQ(toText(plain), toText(safe));
    }
}

TEST(JsonParse, MalformedTextIsAnErrorRecordedInTheDocument) {
    const char* texts[] = {"", "{", "{\"a\":}", "[1,]", "{\"a\" 1}", "tru", "{} x", "\"open", "[1] [2]", "{\"a\":1,}"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        rapidjson::Document doc;
        std::string why;
        // A successful parse comes first so that the failing one has an old value to clear.
        ASSERT_TRUE(parseJsonSafely("{\"old\": 1}", doc));
        EXPECT_FALSE(parseJsonSafely(text, doc, &why));
        EXPECT_TRUE(doc.HasParseError());
        EXPECT_TRUE(doc.IsNull()) << "the value of the earlier parse stayed";
        EXPECT_FALSE(why.empty());
    }
}

TEST(JsonParse, NumbersPastTheDoubleRangeAreErrorsNotInfinity) {
    // The largest double is about 1.7976931348623157e308. The last text equals
    // 1.7976931348623159e308, just past it, although neither its digits nor its exponent is out of
    // range alone.
    const char* texts[] = {"2e308", "[1, -2e308]", R"({"a": {"b": [0.5, 1.8e308, 3]}})", "[17976931348623159e292]"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        rapidjson::Document doc;
        std::string why;
        EXPECT_FALSE(parseJsonSafely(text, doc, &why));
        EXPECT_TRUE(doc.HasParseError());
        EXPECT_NE(why.find("double range"), std::string::npos) << why;
        EXPECT_TRUE(doc.IsNull());
    }
    rapidjson::Document doc;
    // Only overflow is refused: the largest double passes, and 1e-400, too small for a double,
    // becomes 0.
    EXPECT_TRUE(parseJsonSafely("[1.7976931348623157e308, 1e-400, -0.0]", doc));
    EXPECT_TRUE(std::isfinite(doc[0].GetDouble()));
    EXPECT_EQ(doc[1].GetDouble(), 0.0);
}

TEST(ZipJson, MakesPrettyTextOneLineAndCompactsMemberNames) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("a");
    writer.Int(1);
    writer.Key("b");
    writer.StartArray();
    writer.Int(1);
    writer.Int(2);
    writer.EndArray();
    writer.Key("c");
    writer.String("x: y");
    writer.EndObject();
    // Line breaks and the space after a colon go, while the indentation stays. The replacement
    // also reaches into strings, so "x: y" becomes "x:y".
    EXPECT_EQ(zipJson(buffer, false), R"({    "a":1,    "b":[        1,        2    ],    "c":"x:y"})");
    const std::string flat = R"({"a":1,"b":"x","c":{"d":true}})";
    // With true the quotes around member names go as well, and unzipJson puts them back.
    const std::string compact = zipJson(flat, true);
    EXPECT_EQ(compact, R"({a:1,b:"x",c:{d:true}})");
    EXPECT_EQ(unzipJson(compact), flat);
    // Replacements go on after the replaced place: "\n\n" and ": : " do not cascade.
    EXPECT_EQ(zipJson(std::string_view("a\n\nb: : c"), false), "ab::c");
}

} // namespace
