#pragma once
// Checked reads of members that come from outside (the common server, or a record file that
// may have been edited). On top of JsonUtil.h's getters (which they use, so "12" reads as 12
// as everywhere else), each refuses a member of a kind that is not a number or a text, or
// whose value lies outside the caller's range, with one error line naming the member (never
// its value) under "server". Main thread.
#include <cstddef>
#include <cstdint>
#include <rapidjson/document.h>
#include <string>

namespace serverValues {

enum class Found { Absent, Ok, Refused };

// A whole number within 0..max.
Found readUint(const rapidjson::Value& object, const char* key, std::uint64_t max, std::uint64_t& out,
               const char* where);
// A whole number within min..max.
Found readInt(const rapidjson::Value& object, const char* key, std::int64_t min, std::int64_t max, std::int64_t& out,
              const char* where);
// A finite number within min..max.
Found readDouble(const rapidjson::Value& object, const char* key, double min, double max, double& out,
                 const char* where);
// A text (numbers and booleans as JsonUtil's getJsonStringValue writes them) of at most
// maxBytes bytes, without control characters.
Found readString(const rapidjson::Value& object, const char* key, std::size_t maxBytes, std::string& out,
                 const char* where);

} // namespace serverValues
