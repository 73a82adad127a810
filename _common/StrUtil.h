#pragma once
// Text helpers. Texts are byte strings (UTF-8 where they hold user text); character classes
// are ASCII only. Every function returns a new text and leaves its arguments alone.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class StrUtil {
public:
    // printf-style through one shared 102400-byte buffer (result at most 102399 bytes).
    // Not for two threads at once.
    static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    static std::string toNumberCommaVal(std::uint64_t n); // 1000 -> "1,000"
    static std::string toFileSizeVal(std::uint64_t n);    // 1536 -> "1.5KB", 2048 -> "2KB"
    static std::string toNumberSizeVal(std::uint64_t n);  // 1500 -> "1.5K", 999 -> "999"

    static std::string TrimLeft(const std::string& text);
    static std::string TrimRight(const std::string& text);
    static std::string Trim(const std::string& text);
    static std::string ToLower(const std::string& text);
    static std::string ToUpper(const std::string& text);
    static bool IsOnlyAlphabet(const std::string& text); // true for ""
    // Positions, -1 when absent (or s null).
    static int FindCharPos(const std::string& text, char c);
    static int ReverseFindCharPos(const std::string& text, char c);
    static int FindStrPos(const std::string& text, const char* s);
    static int ReverseFindStrPos(const std::string& text, const char* s);
    // Cut to what exists.
    static std::string Left(const std::string& text, int n);
    static std::string Right(const std::string& text, int n);
    static std::string Mid(const std::string& text, int start, int n);
    static bool isPrefix(const std::string& text, const std::string& p);
    static bool isPostfix(const std::string& text, const std::string& p);
    static std::string getExtention(const std::string& path);
    static std::string getOnlyFileName(const std::string& path);
    static std::string removeExtention(const std::string& path);
    // errorPos gets the index of the first offending byte on failure.
    static bool isValidUTF8(const std::string& text, int* errorPos = nullptr);

    // Every occurrence of from, left to right, the search going on after each inserted to.
    static std::string ReplaceString(const std::string& text, const std::string& from, const std::string& to);
    static std::string ReplaceString2(const std::string& text, const std::string& from, const std::string& to);

    // Splits at sep. A field that begins with '"' runs to the first sep after its next '"'
    // and loses its opening mark and its last character. The last field is always added.
    static std::vector<std::string> getTokens(const std::string& text, const std::string& sep);
    // Splits at every separator character, keeping empty fields.
    static std::vector<std::string> componentsSeparatedByString(const std::string& text, const std::string& sep);
    // "k=v<sep>k2=v2" -> ordered map; a later key overwrites. second is not used.
    static std::map<std::string, std::string> getTokenParams(const std::string& text, const std::string& sep,
                                                             const std::string& second = "");
    // "a=1&b=x+y" -> decoded map ('+' becomes a space, also an encoded one).
    static std::map<std::string, std::string> convQueryStringToMap(const std::string& text);
    static std::unordered_map<std::string, std::string> convQueryStringToUnorderedMap(const std::string& text);

    // Older field access by index over any of the separator characters.
    static std::string Token(const std::string& text, int index, const std::string& seps);
    static int TokenCount(const std::string& text, const std::string& seps);
    static double TokenF(const std::string& text, int index, const std::string& seps);
    static long TokenL(const std::string& text, int index, const std::string& seps);
    // The text from field index on, separators kept (a command's arguments after its name);
    // empty when there is no such field.
    static std::string TokenArg(const std::string& text, int index, const std::string& seps);
};

// printf-style into a 64 / 1024 byte buffer: at most 63 / 1023 characters, the rest is cut.
std::string FORMAT_STR64(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FORMAT_STR1024(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string INT2STR(int v);
std::string INT2STR(unsigned v);
std::string INT2STR(long v);
std::string INT2STR(long long v);
std::string INT2STR(unsigned long long v);
std::string INT2STR(double v); // rounded, no decimals
// Digit groups of three from the right; a leading minus stays in front.
std::string MAKECOMMASTR(const std::string& digits);
std::string INT2COMMASTR(int v);
std::string INT2COMMASTR(unsigned v);
std::string INT2COMMASTR(long v);
std::string INT2COMMASTR(long long v);
std::string INT2COMMASTR(double v);

std::string _replaceStr(const std::string& text, const std::string& from, const std::string& to);
