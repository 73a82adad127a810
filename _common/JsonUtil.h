#pragma once
// JSON helpers shared by every reader and writer of the common library and the game
// (RapidJSON DOM).
//
// Reading hostile text: parseJsonSafely never recurses (RapidJSON's iterative parser) and
// refuses nesting deeper than kJsonMaxDepth, so no document can exhaust the stack when it is
// parsed, copied, written or destroyed. The getters check a member's kind before reading it,
// so no document can reach one of RapidJSON's assertions through them; code that reads a
// parsed document itself must check kinds the same way (IsObject before FindMember, ...).
//
// Member getters (object, member name, default): the default when object is not an object,
// name is null or the member is absent. Number kinds are those of the DOM: an integer
// carries every kind whose range holds it (5 is signed and unsigned, 32- and 64-bit); a
// negative number is never unsigned; a number with a fraction or exponent is a double. A
// string is read by its leading number (NumberText.h: locale-independent, saturating).
//
// | getter                | reads                                                           |
// |-----------------------|-----------------------------------------------------------------|
// | getJsonStringValue    | string; integer as decimal text; double as "%f"; bool as        |
// |                       | "true"/"false"; anything else: default                          |
// | getJsonInt32Value     | signed 32-bit integer; string: leading integer (0 when none)    |
// | getJsonInt64Value     | signed 64-bit integer; string: leading integer read as a 32-bit |
// |                       | long (saturated to its range), widened                          |
// | getJsonUint32Value    | unsigned 32-bit integer; string: leading integer (negative: 0)  |
// | getJsonUint64Value    | unsigned 64-bit integer; string: leading integer (negative: 0)  |
// | getJsonDoubleValue    | any number (integers converted); string: leading number; null   |
// |                       | and bool: 0; object and array: default                          |
// | getJsonBoolValue      | bool; string lowered: t/true/y/yes true, f/false/n/no false,    |
// |                       | other text: default                                             |
// | getJsonBool2Value     | getJsonInt32Value with the default as 0 or 1, then != 0         |
// Every other kind gives the default.
#include <cstdint>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <string>
#include <string_view>

constexpr int kJsonMaxDepth = 64;

// Parses text into doc, replacing its value. True when doc holds the parsed value. Otherwise
// false, doc null, the error recorded in doc (HasParseError, GetParseError, GetErrorOffset) and, when
// why is given, one line saying what is wrong and where. Nesting past kJsonMaxDepth shows as
// an error at the bracket one level too deep; a number past the double range (2e308, which
// RapidJSON 1.1.0 would read as infinity) as an error right after it, so a parsed document
// holds finite numbers only. Default flags otherwise: valid documents read as RapidJSON's
// plain Parse reads them. Never logs (callers know the source's name).
bool parseJsonSafely(std::string_view text, rapidjson::Document& doc, std::string* why = nullptr);

std::string getJsonStringValue(const rapidjson::Value& object, const char* name, const std::string& defaultValue = "");
std::int32_t getJsonInt32Value(const rapidjson::Value& object, const char* name, std::int32_t defaultValue = 0);
std::int64_t getJsonInt64Value(const rapidjson::Value& object, const char* name, std::int64_t defaultValue = 0);
std::uint32_t getJsonUint32Value(const rapidjson::Value& object, const char* name, std::uint32_t defaultValue = 0);
std::uint64_t getJsonUint64Value(const rapidjson::Value& object, const char* name, std::uint64_t defaultValue = 0);
double getJsonDoubleValue(const rapidjson::Value& object, const char* name, double defaultValue = 0);
bool getJsonBoolValue(const rapidjson::Value& object, const char* name, bool defaultValue = false);
bool getJsonBool2Value(const rapidjson::Value& object, const char* name, bool defaultValue = false);

// The text of a JSON string buffer (normally filled by the pretty writer) made one line:
// every "\n" removed, then every ": " made ":". With compact also the quotation marks of
// member names go: that of every '{"', then every ',"', then every '":' (string values that
// hold those sequences change too). Each replacement runs once over the whole text from the
// start, the search going on after the replaced place. The system's writers pass false.
std::string zipJson(const rapidjson::StringBuffer& buffer, bool compact);
std::string zipJson(std::string_view text, bool compact);
// Puts quotation marks back: after every '{', then after every ',', then before every ':'.
// Restores a compact zipJson text as long as no string value holds a brace, comma or colon
// and no array holds more than one element.
std::string unzipJson(std::string_view text);
