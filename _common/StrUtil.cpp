/*
 * Turns numbers into text, and trims, searches, splits and replaces text. The printf-style
 * functions share vformat; the INT2STR overloads go through FORMAT_STR64, and the comma versions
 * hand that result to MAKECOMMASTR. Splitting has two bases: getTokens takes the separator as one
 * whole string and honours quotes, while componentsSeparatedByString takes it as a set of single
 * characters and serves Token, TokenCount and both query-string maps.
 */
#include "_common/StrUtil.h"
#include "_common/UrlUtil.h"
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Lists the six ASCII blanks itself, so the answer does not depend on the C locale as std::isspace
// would.
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string vformat(char* buffer, std::size_t size, const char* fmt, va_list args) {
    int n = std::vsnprintf(buffer, size, fmt, args);
    if (n < 0) return {};
    // vsnprintf returns the length the full text would have had, not what it stored, so the length
    // is capped: 70 characters into a 64-byte buffer give n = 70 but a 63-character result.
    return std::string(buffer, std::min<std::size_t>(std::size_t(n), size - 1));
}

// The units must run from largest to smallest and end with 1: the first one not above n is used.
// For 1536 with file-size units that is 1024; the remainder 512 selects the one-decimal form,
// "1.5KB". A unit of 1 divides everything, so plain counts carry no decimals.
std::string sizeText(std::uint64_t n, const std::uint64_t* units, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        if (n < units[i]) continue;
        char buf[64];
        if (n % units[i] == 0)
            std::snprintf(buf, sizeof buf, "%llu%s", static_cast<unsigned long long>(n / units[i]), names[i]);
        else
            std::snprintf(buf, sizeof buf, "%.1f%s", double(float(n) / float(units[i])), names[i]);
        return buf;
    }
    // Reached only for n = 0, which is below even the unit 1; the text then has no unit name.
    return "0";
}

} // namespace

std::string StrUtil::format(const char* fmt, ...) {
    // Being static, the buffer takes no stack space. The result is copied out of it before the
    // return, so a later call does not change an earlier result.
    static char buffer[102400];
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return s;
}

std::string FORMAT_STR64(const char* fmt, ...) {
    // A local buffer, so unlike StrUtil::format this shares nothing between calls.
    char buffer[64];
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return s;
}

std::string FORMAT_STR1024(const char* fmt, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return s;
}

std::string INT2STR(int v) { return FORMAT_STR64("%d", v); }
std::string INT2STR(unsigned v) { return FORMAT_STR64("%u", v); }
std::string INT2STR(long v) { return FORMAT_STR64("%ld", v); }
std::string INT2STR(long long v) { return FORMAT_STR64("%lld", v); }
std::string INT2STR(unsigned long long v) { return FORMAT_STR64("%llu", v); }
// With no decimals in the text, INT2COMMASTR(double) can pass it to MAKECOMMASTR, which would
// count a decimal point and the digits after it as part of the number.
std::string INT2STR(double v) { return FORMAT_STR64("%.0f", v); }

std::string MAKECOMMASTR(const std::string& digits) {
    std::string sign, body = digits;
    // The minus is set aside before counting; left in, "-123456" would count seven characters and
    // come out as "-,123,456".
    if (!body.empty() && body[0] == '-') {
        sign = "-";
        body.erase(0, 1);
    }
    std::string out;
    const std::size_t n = body.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in wherever a multiple of three digits remains: "1234567" gets one before
        // index 1 (6 left) and index 4 (3 left), giving "1,234,567". The test i > 0 keeps "123"
        // from starting with a comma.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += body[i];
    }
    return sign + out;
}

std::string INT2COMMASTR(int v) { return MAKECOMMASTR(INT2STR(v)); }
std::string INT2COMMASTR(unsigned v) { return MAKECOMMASTR(INT2STR(v)); }
std::string INT2COMMASTR(long v) { return MAKECOMMASTR(INT2STR(v)); }
std::string INT2COMMASTR(long long v) { return MAKECOMMASTR(INT2STR(v)); }
std::string INT2COMMASTR(double v) { return MAKECOMMASTR(INT2STR(v)); }

std::string StrUtil::toNumberCommaVal(std::uint64_t n) {
    // The cast picks an overload: where uint64_t is unsigned long, INT2STR has no exact match and
    // the call would be ambiguous.
    return MAKECOMMASTR(INT2STR(static_cast<unsigned long long>(n)));
}

std::string StrUtil::toFileSizeVal(std::uint64_t n) {
    static const std::uint64_t units[] = {1ull << 60, 1ull << 50, 1ull << 40, 1ull << 30, 1ull << 20, 1ull << 10, 1};
    static const char* const names[] = {"EB", "PB", "TB", "GB", "MB", "KB", "B"};
    return sizeText(n, units, names, 7);
}

std::string StrUtil::toNumberSizeVal(std::uint64_t n) {
    static const std::uint64_t units[] = {
        1000000000000000000ull, 1000000000000000ull, 1000000000000ull, 1000000000ull, 1000000ull, 1000ull, 1};
    static const char* const names[] = {"E", "P", "T", "G", "M", "K", ""};
    return sizeText(n, units, names, 7);
}

std::string StrUtil::TrimLeft(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(static_cast<unsigned char>(text[i])))
        ++i;
    // For text that is all blanks i equals the size, which substr accepts, giving an empty text.
    return text.substr(i);
}

std::string StrUtil::TrimRight(const std::string& text) {
    std::size_t n = text.size();
    while (n > 0 && isSpace(static_cast<unsigned char>(text[n - 1])))
        --n;
    return text.substr(0, n);
}

std::string StrUtil::Trim(const std::string& text) { return TrimRight(TrimLeft(text)); }

std::string StrUtil::ToLower(const std::string& text) {
    std::string s = text;
    // Only A to Z change; the bytes of multi-byte UTF-8 characters are outside that range and pass
    // through intact.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string StrUtil::ToUpper(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool StrUtil::IsOnlyAlphabet(const std::string& text) {
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Maps the library's npos to the -1 that the position functions promise.
static int pos(std::size_t p) { return p == std::string::npos ? -1 : int(p); }

int StrUtil::FindCharPos(const std::string& text, char c) { return pos(text.find(c)); }
int StrUtil::ReverseFindCharPos(const std::string& text, char c) { return pos(text.rfind(c)); }
// The null test comes first because std::string::find must not be given a null pointer.
int StrUtil::FindStrPos(const std::string& text, const char* s) { return s ? pos(text.find(s)) : -1; }
int StrUtil::ReverseFindStrPos(const std::string& text, const char* s) { return s ? pos(text.rfind(s)) : -1; }

std::string StrUtil::Left(const std::string& text, int n) {
    if (n <= 0) return {};
    return text.substr(0, std::size_t(n));
}

std::string StrUtil::Right(const std::string& text, int n) {
    if (n <= 0) return {};
    // Returning early keeps the subtraction below from wrapping around when n exceeds the length.
    if (std::size_t(n) >= text.size()) return text;
    return text.substr(text.size() - std::size_t(n));
}

std::string StrUtil::Mid(const std::string& text, int start, int n) {
    // A start beyond the end would make substr throw, so it gives an empty text instead. A count
    // reaching past the end needs no test, since substr cuts it.
    if (start < 0 || n <= 0 || std::size_t(start) >= text.size()) return {};
    return text.substr(std::size_t(start), std::size_t(n));
}

bool StrUtil::isPrefix(const std::string& text, const std::string& p) {
    return text.compare(0, p.size(), p) == 0 && text.size() >= p.size();
}
bool StrUtil::isPostfix(const std::string& text, const std::string& p) {
    // The size test must come first: for a text shorter than p the subtraction would wrap and
    // compare would throw.
    return text.size() >= p.size() && text.compare(text.size() - p.size(), p.size(), p) == 0;
}

std::string StrUtil::getExtention(const std::string& path) {
    std::size_t dot = path.rfind('.');
    // A leading dot does not count as the start of an extension, so ".profile" has none. Only the
    // part after the last dot is returned: "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0) return {};
    return path.substr(dot + 1);
}

std::string StrUtil::getOnlyFileName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return path;
    return path.substr(slash + 1);
}

// Drops the directory as well as the last extension: "dir/a.tar.gz" gives "a.tar".
std::string StrUtil::removeExtention(const std::string& path) {
    std::string name = getOnlyFileName(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool StrUtil::isValidUTF8(const std::string& text, int* errorPos) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    auto fail = [&](std::size_t at) {
        if (errorPos) *errorPos = int(at);
        return false;
    };
    for (std::size_t i = 0; i < n;) {
        unsigned char c = s[i];
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start one, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0) return fail(i);
        // A sequence cut off by the end of the text is reported at its lead byte, and the check
        // keeps the loop below within the text.
        if (i + std::size_t(len) > n) return fail(i);
        std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return fail(i + std::size_t(k));
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) |
            // 0x29 = 0xE9.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The surrogate range is reserved for UTF-16 and is not valid in UTF-8; the error position
        // is the lead byte.
        if (cp >= 0xD800 && cp <= 0xDFFF) return fail(i);
        i += std::size_t(len);
    }
    return true;
}

std::string StrUtil::ReplaceString(const std::string& text, const std::string& from, const std::string& to) {
    // An empty search text is found at every position, so the loop would not end.
    if (from.empty()) return text;
    std::string s = text;
    std::size_t p = 0;
    while ((p = s.find(from, p)) != std::string::npos) {
        s.replace(p, from.size(), to);
        // Skips the inserted text. Without this, replacing "a" with "aa" would find its own output
        // for ever.
        p += to.size();
    }
    return s;
}

std::string StrUtil::ReplaceString2(const std::string& text, const std::string& from, const std::string& to) {
    return ReplaceString(text, from, to);
}

std::string _replaceStr(const std::string& text, const std::string& from, const std::string& to) {
    return StrUtil::ReplaceString(text, from, to);
}

std::vector<std::string> StrUtil::getTokens(const std::string& text, const std::string& sep) {
    std::vector<std::string> out;
    // An empty separator would match at p without moving it on, so the whole text becomes the only
    // field.
    if (sep.empty()) {
        out.push_back(text);
        return out;
    }
    // A quoted field drops its opening mark and its last character (normally the closing mark).
    auto unquote = [](const std::string& f) { return f.size() < 2 ? std::string() : f.substr(1, f.size() - 2); };
    std::size_t p = 0;
    for (;;) {
        // With separator "," the text "a,b",c has its next quote at 4 and the first separator
        // after that at 5. The field is characters 0 to 4, unquoted to a,b, and the scan resumes
        // at 6. The bound on p matters when the text ends with a separator.
        if (p < text.size() && text[p] == '"') {
            std::size_t q = text.find('"', p + 1);
            std::size_t e = q == std::string::npos ? std::string::npos : text.find(sep, q + 1);
            if (e == std::string::npos) {
                out.push_back(unquote(text.substr(p)));
                break;
            }
            out.push_back(unquote(text.substr(p, e - p)));
            p = e + sep.size();
            continue;
        }
        std::size_t e = text.find(sep, p);
        if (e == std::string::npos) {
            // Also runs when p equals the text size, so a trailing separator yields a final empty
            // field.
            out.push_back(text.substr(p));
            break;
        }
        out.push_back(text.substr(p, e - p));
        p = e + sep.size();
    }
    return out;
}

std::vector<std::string> StrUtil::componentsSeparatedByString(const std::string& text, const std::string& sep) {
    std::vector<std::string> out;
    std::string field;
    for (char c : text) {
        // Each character of sep separates on its own: "a,;b" with ",;" gives "a", "" and "b". With
        // an empty sep nothing matches and the whole text is one field.
        if (sep.find(c) != std::string::npos) {
            out.push_back(field);
            field.clear();
        } else
            field += c;
    }
    out.push_back(field);
    return out;
}

std::map<std::string, std::string> StrUtil::getTokenParams(const std::string& text, const std::string& sep,
                                                           const std::string&) {
    std::map<std::string, std::string> out;
    for (const std::string& piece : getTokens(text, sep)) {
        auto kv = getTokens(piece, "=");
        // A piece without '=' gives a single token and is skipped; "k=" gives two and stores an
        // empty value.
        if (kv.size() >= 2) out[kv[0]] = kv[1];
    }
    return out;
}

std::map<std::string, std::string> StrUtil::convQueryStringToMap(const std::string& text) {
    std::map<std::string, std::string> out;
    for (const std::string& part : componentsSeparatedByString(text, "&")) {
        auto kv = componentsSeparatedByString(part, "=");
        // Decoding comes after splitting, so an encoded '&' or '=' inside a value cannot cut it.
        // Parts without '=' are skipped, and a repeated key keeps its last value.
        if (kv.size() >= 2) out[URLdecode(kv[0])] = ReplaceString(URLdecode(kv[1]), "+", " ");
    }
    return out;
}

std::unordered_map<std::string, std::string> StrUtil::convQueryStringToUnorderedMap(const std::string& text) {
    std::unordered_map<std::string, std::string> out;
    for (const std::string& part : componentsSeparatedByString(text, "&")) {
        auto kv = componentsSeparatedByString(part, "=");
        // Unlike convQueryStringToMap, keys and values are stored as they arrive, still encoded.
        if (kv.size() >= 2) out[kv[0]] = kv[1];
    }
    return out;
}

std::string StrUtil::Token(const std::string& text, int index, const std::string& seps) {
    auto fields = componentsSeparatedByString(text, seps);
    if (index < 0 || std::size_t(index) >= fields.size()) return {};
    return fields[std::size_t(index)];
}

int StrUtil::TokenCount(const std::string& text, const std::string& seps) {
    // At least 1, since an empty text still counts as one empty field.
    return int(componentsSeparatedByString(text, seps).size());
}

double StrUtil::TokenF(const std::string& text, int index, const std::string& seps) {
    // A missing field arrives as an empty text and reads as 0, the same as a field holding no
    // number; TokenL behaves alike.
    return std::strtod(Token(text, index, seps).c_str(), nullptr);
}

long StrUtil::TokenL(const std::string& text, int index, const std::string& seps) {
    return std::strtol(Token(text, index, seps).c_str(), nullptr, 10);
}

std::string StrUtil::TokenArg(const std::string& text, int index, const std::string& seps) {
    if (index < 0) return {};
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        // Each round steps over one separator: for "cmd a b", index 1 and a space, the match at 3
        // sets start to 4 and the result is "a b". Running out of separators means the field does
        // not exist.
        const std::size_t at = seps.empty() ? std::string::npos : text.find_first_of(seps, start);
        if (at == std::string::npos) return {};
        start = at + 1;
    }
    return text.substr(start);
}
