/*
 * Reads one named member of a JSON object into a caller's variable and tells whether it was
 * absent, taken or refused. The four readers share one path: find the member, check its JSON kind,
 * convert it through the JsonUtil getters, check the range or content, and assign out as the very
 * last step. So out keeps the caller's value on Absent and on Refused, and a default set
 * beforehand survives bad input. An absent member is silent, while a refused one is logged.
 */
#include "_common/online/serverValues.h"
#include "_common/JsonUtil.h"
#include "engine/base/Log.h"
#include <cmath>

namespace {

constexpr const char* kLog = "server";

// The object check comes first because RapidJSON's FindMember asserts on a value that is not an
// object. Such a value therefore reads as having no members.
const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

serverValues::Found refuse(const char* where, const char* key, const char* why) {
    QX_LOG_ERROR(kLog, "%s: \"%s\" %s; refused", where, key, why);
    return serverValues::Found::Refused;
}

} // namespace

namespace serverValues {

Found readUint(const rapidjson::Value& object, const char* key, std::uint64_t max, std::uint64_t& out,
               const char* where) {
    const rapidjson::Value* v = member(object, key);
    if (!v) return Found::Absent;
    std::uint64_t value = 0;
    // A negative number or one parsed as a double, such as 3.0, is not Uint64 and ends in the
    // refusal below.
    if (v->IsUint64())
        value = v->GetUint64();
    else if (v->IsString() && v->GetStringLength() <= 32)
        value = getJsonUint64Value(object, key, 0);
    else
        return refuse(where, key, "is not a whole number >= 0");
    if (value > max) return refuse(where, key, "is out of range");
    out = value;
    return Found::Ok;
}

Found readInt(const rapidjson::Value& object, const char* key, std::int64_t min, std::int64_t max, std::int64_t& out,
              const char* where) {
    const rapidjson::Value* v = member(object, key);
    if (!v) return Found::Absent;
    std::int64_t value = 0;
    if (v->IsInt64())
        value = v->GetInt64();
    else if (v->IsString() && v->GetStringLength() <= 32)
        value = getJsonInt64Value(object, key, 0);
    else
        return refuse(where, key, "is not a whole number");
    if (value < min || value > max) return refuse(where, key, "is out of range");
    out = value;
    return Found::Ok;
}

Found readDouble(const rapidjson::Value& object, const char* key, double min, double max, double& out,
                 const char* where) {
    const rapidjson::Value* v = member(object, key);
    if (!v) return Found::Absent;
    if (!v->IsNumber() && !(v->IsString() && v->GetStringLength() <= 64)) return refuse(where, key, "is not a number");
    const double value = getJsonDoubleValue(object, key, 0);
    // NaN compares false with both bounds, so without isfinite it would pass the range check.
    if (!std::isfinite(value) || value < min || value > max) return refuse(where, key, "is out of range");
    out = value;
    return Found::Ok;
}

Found readString(const rapidjson::Value& object, const char* key, std::size_t maxBytes, std::string& out,
                 const char* where) {
    const rapidjson::Value* v = member(object, key);
    if (!v) return Found::Absent;
    if (v->IsObject() || v->IsArray() || v->IsNull()) return refuse(where, key, "is not a text");
    std::string value = getJsonStringValue(object, key, "");
    if (value.size() > maxBytes) return refuse(where, key, "is too long");
    // The bytes are read as unsigned char so that those of UTF-8 sequences (0x80 and up) do not
    // turn negative and count as control characters.
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f) return refuse(where, key, "holds a control character");
    out = std::move(value);
    return Found::Ok;
}

} // namespace serverValues
