#pragma once
// A small variant value and the text-keyed map of them that messages and settings carry.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace qx {

class Value {
public:
    Value() = default;
    Value(bool v) : _v(v) {}
    Value(int v) : _v(std::int64_t(v)) {}
    Value(std::int64_t v) : _v(v) {}
    Value(double v) : _v(v) {}
    Value(const char* v) : _v(std::string(v)) {}
    Value(std::string v) : _v(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(_v); }
    // Conversions between the kinds, as far as they make sense; 0/false/"" otherwise.
    bool asBool() const;
    std::int64_t asInt() const;
    double asDouble() const;
    std::string asString() const;
    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string> _v;
};

using ValueMap = std::map<std::string, Value>;

} // namespace qx
