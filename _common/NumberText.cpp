/*
 * Reads the number at the start of a text and formats doubles, independently of the locale. The
 * integer readers share the skipping of white space and sign and a digit loop with a ceiling; the
 * 32-bit ones clamp the 64-bit result. The double reader first measures the number, then converts
 * exactly that span. Whatever follows the number is ignored.
 */
#include "_common/NumberText.h"
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Position after the white space, and the sign found there.
std::size_t skipToDigits(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    negative = false;
    // Takes one sign at most: "+-5" leaves i on the '-', where no digit is found, and reads as 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    return i;
}

// The magnitude of the leading digits, saturated at limit.
std::uint64_t magnitude(std::string_view text, std::size_t i, std::uint64_t limit) {
    std::uint64_t v = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const unsigned d = static_cast<unsigned>(text[i] - '0');
        // Tests before multiplying, so v * 10 + d can't wrap. With limit 9223372036854775807 and v
        // 922337203685477580, a 7 still fits exactly, while an 8 lowers the quotient to
        // 922337203685477579 and gives the limit.
        if (v > (limit - d) / 10) return limit;
        v = v * 10 + d;
    }
    return v;
}

} // namespace

std::int64_t NumberText::leadingInt64(std::string_view text) {
    bool negative;
    const std::size_t i = skipToDigits(text, negative);
    constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The negative range reaches one further than the positive one, so its ceiling is
    // 9223372036854775808.
    const std::uint64_t m = magnitude(text, i, negative ? kMax + 1 : kMax);
    if (!negative) return static_cast<std::int64_t>(m);
    // That largest magnitude has no positive int64 counterpart to negate, so the minimum is
    // returned directly.
    return m == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(m);
}

std::int32_t NumberText::leadingInt32(std::string_view text) {
    const std::int64_t v = leadingInt64(text);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::uint64_t NumberText::leadingUint64(std::string_view text) {
    bool negative;
    const std::size_t i = skipToDigits(text, negative);
    if (negative) return 0;
    return magnitude(text, i, std::numeric_limits<std::uint64_t>::max());
}

std::uint32_t NumberText::leadingUint32(std::string_view text) {
    const std::uint64_t v = leadingUint64(text);
    return v > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(v);
}

double NumberText::leadingDouble(std::string_view text) {
    bool negative;
    const std::size_t start = skipToDigits(text, negative);
    std::size_t i = start, digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    // One digit on either side of the point is enough: ".5" and "5." are numbers, "." alone gives
    // 0.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent counts only when a digit follows it; otherwise i stays on the 'e', and
        // "2e+" reads as 2.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    double value = 0;
    // The span begins after the sign because from_chars refuses a leading '+'; the sign is applied
    // to the result.
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
    // Unlike the integer readers this one does not saturate: "1e999" is out of range and gives 0.
    if (ec != std::errc() || end != text.data() + i || !std::isfinite(value)) return 0;
    return negative ? -value : value;
}

std::string NumberText::formatFixed6(double value) {
    char buffer[400]; // the longest: -DBL_MAX, 309 digits and six decimals
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) return "0.000000";
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, end);
}
