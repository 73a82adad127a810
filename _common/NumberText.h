#pragma once
// Reading the leading number of a text and writing "%f", as the settings store and the JSON
// getters need them: in the manner of atoi/atoll/atof and printf, but independent of the C
// locale and without undefined behaviour.
//
// A leading number is: optional white space (space, \t, \n, \v, \f, \r), an optional sign,
// then decimal digits (for doubles: digits with an optional point and fraction, and an
// optional exponent). Whatever follows is ignored; a text without one reads as 0.
#include <cstdint>
#include <string>
#include <string_view>

class NumberText {
public:
    NumberText() = delete;

    // Saturates at the limits of the type.
    static std::int64_t leadingInt64(std::string_view text);
    // The same, saturated to the range of int32.
    static std::int32_t leadingInt32(std::string_view text);
    // Unsigned: a negative number reads as 0; saturates at the maximum.
    static std::uint64_t leadingUint64(std::string_view text);
    static std::uint32_t leadingUint32(std::string_view text);
    // Decimal notation only (no hex, "inf" or "nan"); a value that overflows or underflows
    // the double range reads as 0, so the result is always finite.
    static double leadingDouble(std::string_view text);
    // printf's "%f" in the C locale: fixed notation, six decimals, rounded to nearest.
    static std::string formatFixed6(double value);
};
