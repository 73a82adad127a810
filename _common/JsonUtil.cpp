#include "_common/JsonUtil.h"
#include "_common/NumberText.h"
#include <cmath>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <vector>

namespace {

// A RapidJSON input stream over a byte range that stops the input (with a character no JSON
// text may hold there, so the parser reports an error) at the bracket that opens one level
// too many, or at a given offset. It follows strings (and their escapes) so that brackets
// inside them do not count; every character the parser consumes goes through Take().
class GuardedStream {
public:
    using Ch = char;
    static constexpr char kStop = '\x01';
    GuardedStream(std::string_view text, int maxDepth, std::size_t stopAt = std::string_view::npos)
        : _text(text), _stopAt(stopAt), _maxDepth(maxDepth) {}

    Ch Peek() const {
        if (stopped()) return kStop;
        return _pos < _text.size() ? _text[_pos] : '\0';
    }
    Ch Take() {
        if (stopped() || _pos >= _text.size()) return Peek();
        const char c = _text[_pos++];
        follow(c);
        return c;
    }
    std::size_t Tell() const { return _pos; }
    bool tooDeep() const { return _tooDeep; }
    bool stopped() const { return _tooDeep || _pos == _stopAt; }

    // Only for in-place parsing, which is not used.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    void follow(char c) {
        if (_inString) {
            if (_escaped)
                _escaped = false;
            else if (c == '\\')
                _escaped = true;
            else if (c == '"')
                _inString = false;
        } else if (c == '"') {
            _inString = true;
        } else if (c == '[' || c == '{') {
            if (++_depth > _maxDepth) _tooDeep = true;
        } else if (c == ']' || c == '}') {
            --_depth;
        }
    }

    std::string_view _text;
    std::size_t _pos = 0;
    std::size_t _stopAt;
    int _maxDepth;
    int _depth = 0;
    bool _inString = false, _escaped = false, _tooDeep = false;
};

constexpr unsigned kParseFlags = rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag;

bool holdsNonFiniteNumber(const rapidjson::Value& root) {
    std::vector<const rapidjson::Value*> pending{&root};
    while (!pending.empty()) {
        const rapidjson::Value* v = pending.back();
        pending.pop_back();
        if (v->IsDouble() && !std::isfinite(v->GetDouble())) return true;
        if (v->IsObject())
            for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it)
                pending.push_back(&it->value);
        else if (v->IsArray())
            for (auto it = v->Begin(); it != v->End(); ++it)
                pending.push_back(&*it);
    }
    return false;
}

// Where the first number that reads as infinity ends.
struct NonFiniteFinder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NonFiniteFinder> {
    const GuardedStream* stream = nullptr;
    std::size_t offset = std::string_view::npos;
    bool Double(double d) {
        if (std::isfinite(d)) return true;
        offset = stream->Tell();
        return false;
    }
};

const rapidjson::Value* findMember(const rapidjson::Value& object, const char* name) {
    if (!name || !object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string_view stringOf(const rapidjson::Value& v) { return {v.GetString(), v.GetStringLength()}; }

std::string lowered(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// StrUtil::ReplaceString's result, built in one pass (linear in the text's length).
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t p = 0;
    for (std::size_t hit; (hit = text.find(from, p)) != std::string_view::npos; p = hit + from.size()) {
        out.append(text, p, hit - p);
        out.append(to);
    }
    out.append(text, p);
    return out;
}

} // namespace

bool parseJsonSafely(std::string_view text, rapidjson::Document& doc, std::string* why) {
    // RapidJSON keeps a document's old value when a parse fails.
    doc.SetNull();
    GuardedStream stream(text, kJsonMaxDepth);
    doc.ParseStream<kParseFlags, rapidjson::UTF8<>>(stream);
    if (doc.HasParseError()) {
        if (why) {
            *why = stream.tooDeep() ? "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels"
                                    : std::string(rapidjson::GetParseError_En(doc.GetParseError()));
            *why += " at offset " + std::to_string(doc.GetErrorOffset());
        }
        return false;
    }
    if (!holdsNonFiniteNumber(doc)) return true;
    // RapidJSON 1.1.0 reads some numbers past the double range (2e308) as infinity instead of
    // refusing them. Find where the first one ends and parse again stopping there, so that
    // the document records the error like any other.
    GuardedStream scan(text, kJsonMaxDepth);
    NonFiniteFinder finder;
    finder.stream = &scan;
    rapidjson::Reader().Parse<kParseFlags>(scan, finder);
    doc.SetNull();
    GuardedStream stopped(text, kJsonMaxDepth, finder.offset);
    doc.ParseStream<kParseFlags, rapidjson::UTF8<>>(stopped);
    if (why) *why = "a number out of the double range ending at offset " + std::to_string(finder.offset);
    doc.SetNull(); // also if the stop did not end in an error (it comes right after the number)
    return false;
}

std::string getJsonStringValue(const rapidjson::Value& object, const char* name, const std::string& defaultValue) {
    const rapidjson::Value* v = findMember(object, name);
    if (!v) return defaultValue;
    if (v->IsString()) return std::string(stringOf(*v));
    if (v->IsInt()) return std::to_string(v->GetInt());
    if (v->IsInt64()) return std::to_string(v->GetInt64());
    if (v->IsUint64()) return std::to_string(v->GetUint64());
    if (v->IsDouble()) return NumberText::formatFixed6(v->GetDouble());
    if (v->IsBool()) return v->GetBool() ? "true" : "false";
    return defaultValue;
}

std::int32_t getJsonInt32Value(const rapidjson::Value& object, const char* name, std::int32_t defaultValue) {
    const rapidjson::Value* v = findMember(object, name);
    if (!v) return defaultValue;
    if (v->IsInt()) return v->GetInt();
    if (v->IsString()) return NumberText::leadingInt32(stringOf(*v));
    return defaultValue;
}

std::int64_t getJsonInt64Value(const rapidjson::Value& object, const char* name, std::int64_t defaultValue) {
    const rapidjson::Value* v = findMember(object, name);
    if (!v) return defaultValue;
    if (v->IsInt64()) return v->GetInt64();                           // every signed 32-bit integer is one too
    if (v->IsString()) return NumberText::leadingInt32(stringOf(*v)); // a 32-bit long, as the files were written
    return defaultValue;
}

std::uint32_t getJsonUint32Value(const rapidjson::Value& object, const char* name, std::uint32_t defaultValue) {
    const rapidjson::Value* v = findMember(object, name);
    if (!v) return defaultValue;
    if (v->IsUint()) return v->GetUint();
    if (v->IsString()) return NumberText::leadingUint32(stringOf(*v));
    return defaultValue;
}

std::uint64_t getJsonUint64Value(const rapidjson::Value& object, const char* name, std::uint64_t defaultValue) {
    const rapidjson::Value* v = findMember(object, name);
    if (!v) return defaultValue;
    if (v->IsUint64()) return v->GetUint64(); // every unsigned 32-bit integer is one too
    if (v->IsString()) return NumberText::leadingUint64(stringOf(*v));
    return defaultValue;
}

double getJsonDoubleValue(const rapidjson::Value& object, const char* name, double defaultValue) {
    const rapidjson::Value* v = findMember(object, name);
    if (!v) return defaultValue;
    if (v->IsNumber()) return v->GetDouble(); // doubles as they are, integers converted
    if (v->IsString()) return NumberText::leadingDouble(stringOf(*v));
    if (v->IsNull() || v->IsBool()) return 0;
    return defaultValue; // object or array
}

bool getJsonBoolValue(const rapidjson::Value& object, const char* name, bool defaultValue) {
    const rapidjson::Value* v = findMember(object, name);
    if (!v) return defaultValue;
    if (v->IsBool()) return v->GetBool();
    if (!v->IsString()) return defaultValue;
    const std::string s = lowered(stringOf(*v));
    if (s == "t" || s == "true" || s == "y" || s == "yes") return true;
    if (s == "f" || s == "false" || s == "n" || s == "no") return false;
    return defaultValue;
}

bool getJsonBool2Value(const rapidjson::Value& object, const char* name, bool defaultValue) {
    return getJsonInt32Value(object, name, defaultValue ? 1 : 0) != 0;
}

std::string zipJson(const rapidjson::StringBuffer& buffer, bool compact) {
    return zipJson(std::string_view(buffer.GetString(), buffer.GetSize()), compact);
}

std::string zipJson(std::string_view text, bool compact) {
    std::string s = replaceAll(text, "\n", "");
    s = replaceAll(s, ": ", ":");
    if (compact) {
        s = replaceAll(s, "{\"", "{");
        s = replaceAll(s, ",\"", ",");
        s = replaceAll(s, "\":", ":");
    }
    return s;
}

std::string unzipJson(std::string_view text) {
    std::string s = replaceAll(text, "{", "{\"");
    s = replaceAll(s, ",", ",\"");
    return replaceAll(s, ":", "\":");
}
