/*
 * Each conversion tests the kinds the variant can hold in turn and converts the one it finds; a
 * null value matches none and falls through to the final default.
 */
#include "engine/base/Value.h"
#include <cstdio>
#include <cstdlib>

namespace qx {

bool Value::asBool() const {
    if (auto* b = std::get_if<bool>(&_v)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&_v)) return *i != 0;
    if (auto* d = std::get_if<double>(&_v)) return *d != 0;
    // Only the empty string, "0" and "false" are false, so "0.0" and "False" count as true.
    if (auto* s = std::get_if<std::string>(&_v)) return !s->empty() && *s != "0" && *s != "false";
    return false;
}

std::int64_t Value::asInt() const {
    if (auto* b = std::get_if<bool>(&_v)) return *b ? 1 : 0;
    if (auto* i = std::get_if<std::int64_t>(&_v)) return *i;
    // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto* d = std::get_if<double>(&_v)) return static_cast<std::int64_t>(*d);
    // Reads the leading number and ignores the rest: "12abc" gives 12, "abc" gives 0.
    if (auto* s = std::get_if<std::string>(&_v)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

double Value::asDouble() const {
    if (auto* b = std::get_if<bool>(&_v)) return *b ? 1 : 0;
    if (auto* i = std::get_if<std::int64_t>(&_v)) return double(*i);
    if (auto* d = std::get_if<double>(&_v)) return *d;
    if (auto* s = std::get_if<std::string>(&_v)) return std::strtod(s->c_str(), nullptr);
    return 0;
}

std::string Value::asString() const {
    if (auto* b = std::get_if<bool>(&_v)) return *b ? "true" : "false";
    if (auto* i = std::get_if<std::int64_t>(&_v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&_v)) {
        char buf[64];
        // 17 significant digits let a double survive the trip through text; 0.1 therefore prints
        // as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    if (auto* s = std::get_if<std::string>(&_v)) return *s;
    return {};
}

} // namespace qx
