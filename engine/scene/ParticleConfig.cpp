/*
 * Turns the text of a particle .plist into a ParticleConfig, refusing whatever it does not
 * recognise. A static table gives each key its kind, range and destination member; parse walks the
 * key/value pairs of the root dict, looks each key up there and lets readField check the value and
 * store it through a member pointer. Three keys take a fixed word and go through readWord instead.
 * Rules that involve several keys are tested after the walk, because keys may come in any order.
 * The first problem ends the parse with a message.
 */
#include "engine/scene/ParticleConfig.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <set>

namespace qx {

namespace {

// Selects the XML element readField accepts, the conversion it applies and the member pointer of
// Field it stores through.
enum class Kind { Number, Integer, String, Bool, Color, Vector };

// The range a number (or every component) must lie in; NaN and infinities never pass.
struct Range {
    // Fields with no limit of their own still get these bounds, so a value such as 1e12 is refused
    // before it is narrowed to float.
    double min = -1e9, max = 1e9;
};
constexpr Range kAny{};
constexpr Range kNonNegative{0, 1e9};
constexpr Range kUnit{0, 1};
// Negative means "same as the start value" / "forever"; any non-negative value is a value.
constexpr Range kOptional{-1e9, 1e9};

// One row of the key table. The helpers below set the kind and the matching pointer together,
// because readField goes through that pointer without a null check. The exception is a String row
// whose text pointer stays null: that marks a word key.
struct Field {
    const char* key;
    Kind kind;
    // Applied to numbers, integers and array components; readField ignores it for String and Bool
    // rows.
    Range range;
    bool required;
    // Where the value goes; exactly one matches the kind.
    float ParticleConfig::*number = nullptr;
    int ParticleConfig::*integer = nullptr;
    std::string ParticleConfig::*text = nullptr;
    bool ParticleConfig::*flag = nullptr;
    Color4F ParticleConfig::*color = nullptr;
    Vec2 ParticleConfig::*vector = nullptr;
};

// The braces fill the first four members in declaration order, so reordering Field breaks these
// helpers. The pointers that follow stay null until the one that fits the kind is set.
Field number(const char* key, float ParticleConfig::*m, Range r = kAny, bool required = false) {
    Field f{key, Kind::Number, r, required};
    f.number = m;
    return f;
}
// The range has no default here: readField casts the checked value to int, so each row must give
// limits that fit an int.
Field integer(const char* key, int ParticleConfig::*m, Range r, bool required) {
    Field f{key, Kind::Integer, r, required};
    f.integer = m;
    return f;
}
Field text(const char* key, std::string ParticleConfig::*m) {
    Field f{key, Kind::String, kAny, false};
    f.text = m;
    return f;
}
Field flag(const char* key, bool ParticleConfig::*m) {
    Field f{key, Kind::Bool, kAny, false};
    f.flag = m;
    return f;
}
Field color(const char* key, Color4F ParticleConfig::*m) {
    Field f{key, Kind::Color, kUnit, false};
    f.color = m;
    return f;
}
Field vector(const char* key, Vec2 ParticleConfig::*m) {
    Field f{key, Kind::Vector, kAny, false};
    f.vector = m;
    return f;
}
// Keys whose value is one word out of a few; handled apart from the table.
Field word(const char* key) { return Field{key, Kind::String, kAny, false}; }

using C = ParticleConfig;
// A new config member needs a row here, or parse rejects its key as unknown. Order matters only
// for which missing required key is reported first.
const Field kFields[] = {
    word("emitterMode"),
    word("positionType"),
    word("blend"),
    integer("totalParticles", &C::totalParticles, Range{0, C::kMaxParticles}, true),
    number("emissionRate", &C::emissionRate, kNonNegative),
    number("duration", &C::duration, kOptional),
    number("life", &C::life, kNonNegative, true),
    number("lifeVariance", &C::lifeVariance),
    number("angle", &C::angle),
    number("angleVariance", &C::angleVariance),
    number("startSize", &C::startSize, kNonNegative),
    number("startSizeVariance", &C::startSizeVariance),
    number("endSize", &C::endSize, kOptional),
    number("endSizeVariance", &C::endSizeVariance),
    color("startColor", &C::startColor),
    color("startColorVariance", &C::startColorVariance),
    color("endColor", &C::endColor),
    color("endColorVariance", &C::endColorVariance),
    number("startSpin", &C::startSpin),
    number("startSpinVariance", &C::startSpinVariance),
    number("endSpin", &C::endSpin),
    number("endSpinVariance", &C::endSpinVariance),
    vector("sourcePosition", &C::sourcePosition),
    vector("sourcePositionVariance", &C::sourcePositionVariance),
    vector("gravity", &C::gravity),
    number("speed", &C::speed),
    number("speedVariance", &C::speedVariance),
    number("radialAcceleration", &C::radialAcceleration),
    number("radialAccelerationVariance", &C::radialAccelerationVariance),
    number("tangentialAcceleration", &C::tangentialAcceleration),
    number("tangentialAccelerationVariance", &C::tangentialAccelerationVariance),
    number("startRadius", &C::startRadius, kNonNegative),
    number("startRadiusVariance", &C::startRadiusVariance),
    number("endRadius", &C::endRadius, kOptional),
    number("endRadiusVariance", &C::endRadiusVariance),
    number("rotatePerSecond", &C::rotatePerSecond),
    number("rotatePerSecondVariance", &C::rotatePerSecondVariance),
    flag("autoRemoveOnFinish", &C::autoRemoveOnFinish),
    number("prewarmSeconds", &C::prewarmSeconds, kNonNegative),
    text("spriteFrame", &C::spriteFrame),
    text("spriteFrameAtlas", &C::spriteFrameAtlas),
    text("textureFile", &C::textureFile),
};

// Both ends count as inside: 0 passes kNonNegative and 1 passes kUnit.
bool inRange(double v, Range r) { return std::isfinite(v) && v >= r.min && v <= r.max; }

// <real> or <integer> holding one finite decimal number and nothing else.
bool readNumber(pugi::xml_node node, double& out) {
    if (std::strcmp(node.name(), "real") != 0 && std::strcmp(node.name(), "integer") != 0) return false;
    const char* s = node.child_value();
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r')
        ++s;
    // Needed because strtod on an empty string returns 0 and leaves end at the terminator, so an
    // empty element would otherwise pass as the number 0.
    if (!*s) return false;
    char* end = nullptr;
    out = std::strtod(s, &end);
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    // Text left after the number fails the first test, as in "1.5x"; a value too large for a
    // double, such as 1e999, comes back infinite and fails the second.
    return *end == '\0' && std::isfinite(out);
}

// An <array> of exactly n numbers within range.
bool readNumbers(pugi::xml_node node, double* out, int n, Range range) {
    if (std::strcmp(node.name(), "array") != 0) return false;
    int found = 0;
    for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
        // The count is tested before out[found] is written, so an array with too many items stops
        // here instead of writing past the caller's n slots.
        if (found == n || !readNumber(item, out[found]) || !inRange(out[found], range)) return false;
        ++found;
    }
    // Catches arrays that are too short, including an empty one.
    return found == n;
}

// Completes the sentence "key '...' needs ..." in parse. For totalParticles it gives "an integer
// from 0 to 16384".
std::string describe(Kind kind, Range range) {
    switch (kind) {
    case Kind::Number:
        return range.min == 0 ? "a number >= 0" : "a number";
    case Kind::Integer:
        return "an integer from " + std::to_string(int(range.min)) + " to " + std::to_string(int(range.max));
    case Kind::String:
        return "a <string>";
    case Kind::Bool:
        return "<true/> or <false/>";
    case Kind::Color:
        return "an <array> of 4 numbers from 0 to 1";
    case Kind::Vector:
        return "an <array> of 2 numbers";
    }
    return "";
}

// The words of emitterMode, positionType and blend.
bool readWord(const std::string& key, const std::string& value, ParticleConfig& out) {
    if (key == "emitterMode") {
        if (value == "gravity")
            out.mode = ParticleConfig::EmitterMode::Gravity;
        else if (value == "radial")
            out.mode = ParticleConfig::EmitterMode::Radial;
        else
            return false;
    } else if (key == "positionType") {
        if (value == "free")
            out.positionType = ParticleConfig::PositionType::Free;
        else if (value == "relative")
            out.positionType = ParticleConfig::PositionType::Relative;
        else
            return false;
    } else if (key == "blend") {
        if (value == "additive")
            out.additive = true;
        else if (value == "normal")
            out.additive = false;
        else
            return false;
    }
    return true;
}

// Any key other than the first two gets the blend words, so another word key needs a line here as
// well as a branch in readWord, which returns true for keys it does not know.
const char* wordsOf(const std::string& key) {
    if (key == "emitterMode") return "\"gravity\" or \"radial\"";
    if (key == "positionType") return "\"free\" or \"relative\"";
    return "\"additive\" or \"normal\"";
}

// Checks one value against its row and stores it. On false, out has not been touched by this call,
// since each case writes only after its checks pass.
bool readField(const Field& f, pugi::xml_node value, ParticleConfig& out) {
    switch (f.kind) {
    case Kind::Number: {
        double v = 0;
        if (!readNumber(value, v) || !inRange(v, f.range)) return false;
        out.*f.number = static_cast<float>(v);
        return true;
    }
    case Kind::Integer: {
        double v = 0;
        // Stricter than Number, which takes both element names: a real element is refused here
        // even if it holds 5. The floor test stops an integer element that holds 5.5.
        if (std::strcmp(value.name(), "integer") != 0 || !readNumber(value, v) || !inRange(v, f.range) ||
            v != std::floor(v))
            return false;
        out.*f.integer = static_cast<int>(v);
        return true;
    }
    case Kind::String:
        if (std::strcmp(value.name(), "string") != 0) return false;
        // Without a text pointer this is a word key, and readWord decides both validity and
        // destination.
        if (f.text)
            out.*f.text = value.child_value();
        else
            return readWord(f.key, value.child_value(), out);
        return true;
    case Kind::Bool:
        // The value is the element's name, not its text.
        if (std::strcmp(value.name(), "true") == 0)
            out.*f.flag = true;
        else if (std::strcmp(value.name(), "false") == 0)
            out.*f.flag = false;
        else
            return false;
        return true;
    case Kind::Color: {
        double c[4];
        if (!readNumbers(value, c, 4, f.range)) return false;
        out.*f.color = Color4F(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
        return true;
    }
    case Kind::Vector: {
        double v[2];
        if (!readNumbers(value, v, 2, f.range)) return false;
        out.*f.vector = Vec2(float(v[0]), float(v[1]));
        return true;
    }
    }
    return false;
}

} // namespace

bool ParticleConfig::parse(const std::string& plistText, ParticleConfig& out, std::string& error) {
    // Starting from the defaults gives keys absent from the text a defined value and keeps nothing
    // from an earlier use of out.
    out = ParticleConfig();
    pugi::xml_document doc;
    // With pugixml's default options, comments, the doctype and whitespace-only text are dropped,
    // so the sibling loops are not disturbed by indentation or comments.
    pugi::xml_parse_result parsed = doc.load_buffer(plistText.data(), plistText.size());
    if (!parsed) {
        error = std::string("malformed XML: ") + parsed.description() + " at offset " + std::to_string(parsed.offset);
        return false;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        error = "no <plist><dict> at the root";
        return false;
    }
    std::set<std::string> seen;
    // Each pass handles a key and the value after it; the last statement of the body moves to the
    // value, and the loop step then moves on to the next key.
    for (pugi::xml_node key = dict.first_child(); key; key = key.next_sibling()) {
        if (std::strcmp(key.name(), "key") != 0) {
            error = std::string("expected <key>, found <") + key.name() + ">";
            return false;
        }
        const std::string name = key.child_value();
        pugi::xml_node value = key.next_sibling();
        // A second key directly after the first means the value was left out; without this test
        // the pairing would slip by one.
        if (!value || std::strcmp(value.name(), "key") == 0) {
            error = "key '" + name + "' has no value";
            return false;
        }
        const Field* field = nullptr;
        for (const Field& f : kFields)
            if (name == f.key) field = &f;
        if (!field) {
            error = "unknown key '" + name + "'";
            return false;
        }
        // insert reports false when the name is already in the set, so a repeated key is an error
        // and not a silent overwrite.
        if (!seen.insert(name).second) {
            error = "key '" + name + "' appears twice";
            return false;
        }
        if (!readField(*field, value, out)) {
            // Same test as in readField: a String row without a text pointer lists its permitted
            // words instead of its kind.
            bool isWord = field->kind == Kind::String && !field->text;
            error = "key '" + name + "' needs " + (isWord ? wordsOf(name) : describe(field->kind, field->range));
            return false;
        }
        key = value;
    }
    // Runs after the walk, when seen is complete. The default values cannot show whether a key was
    // given, so presence is taken from the set.
    for (const Field& f : kFields) {
        if (f.required && !seen.count(f.key)) {
            error = std::string("missing key '") + f.key + "'";
            return false;
        }
    }
    // ParticleSystem::init looks at spriteFrame first and would ignore textureFile if both were
    // set.
    if (!out.spriteFrame.empty() && !out.textureFile.empty()) {
        error = "give either 'spriteFrame' or 'textureFile', not both";
        return false;
    }
    if (!out.spriteFrameAtlas.empty() && out.spriteFrame.empty()) {
        error = "'spriteFrameAtlas' needs 'spriteFrame'";
        return false;
    }
    return true;
}

} // namespace qx
