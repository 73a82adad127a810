/*
 * Turns the text of a .fnt file into lookup tables of glyph rectangles and kerning amounts. load()
 * resolves the name to a full path and answers from a process-wide cache when it can; otherwise it
 * reads the file and passes the text to createFromText(), where parse() takes it line by line
 * through splitLine(). A font enters the cache only once it has parsed and its page image exists,
 * so a failed load is tried and logged again on the next call. After parsing, the tables are only
 * read.
 */
#include "engine/render/BMFont.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <sstream>

namespace qx {

namespace {

// Allocated once and never deleted, so no font is released by static destruction at exit, when
// things it relies on may already be gone.
std::map<std::string, RefPtr<BMFont>>& cache() {
    static auto* fonts = new std::map<std::string, RefPtr<BMFont>>();
    return *fonts;
}

// The order of the pair matters: first fills the high 32 bits, second the low. 'A' (0x41) then 'V'
// (0x56) gives 0x0000004100000056, a different key from 'V' then 'A'.
std::uint64_t kerningKey(char32_t a, char32_t b) { return (std::uint64_t(a) << 32) | b; }

// One line: its tag and key=value pairs (values unquoted).
struct FntLine {
    std::string tag;
    std::map<std::string, std::string> values;

    bool has(const char* key) const { return values.count(key) != 0; }
    // Returns a reference, so the fallback has to be a static string. A found value lives only as
    // long as this FntLine.
    const std::string& text(const char* key) const {
        static const std::string empty;
        auto it = values.find(key);
        return it == values.end() ? empty : it->second;
    }
    // The first number of the value; fallback when absent or not a number.
    long number(const char* key, long fallback = 0) const {
        auto it = values.find(key);
        if (it == values.end()) return fallback;
        errno = 0;
        char* end = nullptr;
        long v = std::strtol(it->second.c_str(), &end, 10);
        // The limit is half the int range so that parse() can add two of these numbers, as in g.x
        // + g.width, without overflowing int. Trailing text is accepted: "12,5" reads as 12.
        if (end == it->second.c_str() || errno == ERANGE || v < INT_MIN / 2 || v > INT_MAX / 2) return fallback;
        return v;
    }
};

// Splits a line such as: char id=65 x=10 into the tag "char" and the values id → "65", x → "10". A
// carriage return counts as a space, so files with Windows line ends read the same. A key without
// '=' gets an empty value, and a repeated key keeps its last one.
FntLine splitLine(const std::string& line) {
    FntLine out;
    std::size_t i = 0, n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
    };
    skipSpace();
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        out.tag.push_back(line[i++]);
    while (true) {
        skipSpace();
        if (i >= n) break;
        std::string key;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            key.push_back(line[i++]);
        std::string value;
        if (i < n && line[i] == '=') {
            ++i;
            // Quotes let a value contain spaces. There are no escapes, and a value whose closing
            // quote is missing runs to the end of the line.
            if (i < n && line[i] == '"') {
                ++i;
                while (i < n && line[i] != '"')
                    value.push_back(line[i++]);
                if (i < n) ++i;
            } else {
                while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                    value.push_back(line[i++]);
            }
        }
        if (!key.empty()) out.values[key] = value;
    }
    return out;
}

} // namespace

BMFont* BMFont::load(const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(fntFile);
    if (full.empty()) {
        QX_LOG_ERROR("label", "bitmap font \"%s\" not found", fntFile.c_str());
        return nullptr;
    }
    // Keyed by full path, so different names that resolve to the same file share one font. The
    // cache keeps the reference; the caller gets a borrowed pointer.
    if (auto it = cache().find(full); it != cache().end()) return it->second.get();
    std::string text = files->getStringFromFile(full, FileUtils::kMaxTextResourceBytes);
    if (text.empty()) {
        QX_LOG_ERROR("label", "bitmap font \"%s\" is empty or unreadable", full.c_str());
        return nullptr;
    }
    // Keeps the trailing slash, "fonts/a.fnt" giving "fonts/". Without a slash, npos + 1 wraps to
    // 0 and the folder is empty.
    std::string folder = full.substr(0, full.find_last_of('/') + 1);
    BMFont* font = createFromText(text, folder, full);
    if (!font) return nullptr;
    // Possible only after parsing, since the page name comes from the text. The font is already
    // autoreleased, so returning null here does not leak it.
    if (!files->isFileExist(font->_pagePath)) {
        QX_LOG_ERROR("label", "page image \"%s\" of bitmap font \"%s\" not found", font->_pagePath.c_str(),
                     full.c_str());
        return nullptr;
    }
    cache()[full] = font;
    return font;
}

BMFont* BMFont::createFromText(const std::string& text, const std::string& folder, const std::string& name) {
    auto* font = new BMFont();
    font->_name = name;
    if (!font->parse(text, folder)) {
        font->release();
        return nullptr;
    }
    // The caller owns no reference and must retain the font to keep it; load() does so by storing
    // it in the cache.
    font->autorelease();
    return font;
}

void BMFont::purgeCache() { cache().clear(); }

bool BMFont::parse(const std::string& text, const std::string& folder) {
    // The binary format starts with these three bytes. Comparing from position 0 is also valid for
    // a text shorter than that.
    if (text.compare(0, 3, "BMF") == 0) {
        QX_LOG_ERROR("label", "bitmap font \"%s\" is in the binary format; only the text format is read",
                     _name.c_str());
        return false;
    }
    bool haveCommon = false;
    std::string pageFile;
    int otherPages = 0, badGlyphs = 0;
    // What the "chars" and "kernings" lines announce against what follows: a file cut short
    // loses lines at its end and would otherwise load as a font without some characters.
    long declaredChars = -1, declaredKernings = -1, charLines = 0, kerningLines = 0;
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw)) {
        FntLine line = splitLine(raw);
        if (line.tag == "info") {
            _size = int(std::labs(line.number("size")));
        } else if (line.tag == "common") {
            haveCommon = true;
            _lineHeight = int(line.number("lineHeight"));
            _base = int(line.number("base"));
            _scaleW = int(line.number("scaleW"));
            _scaleH = int(line.number("scaleH"));
        } else if (line.tag == "page") {
            // A page line without an id is passed over, while a char line without a page counts as
            // page 0.
            if (line.number("id", -1) == 0) pageFile = line.text("file");
        } else if (line.tag == "chars") {
            declaredChars = line.number("count", -1);
        } else if (line.tag == "kernings") {
            declaredKernings = line.number("count", -1);
        } else if (line.tag == "char") {
            // Counted before the filters below, so a glyph that is ignored on purpose does not
            // make the file look cut short.
            ++charLines;
            long id = line.number("id", -1);
            if (line.number("page", 0) != 0) {
                ++otherPages;
                continue;
            }
            Glyph g;
            g.x = int(line.number("x"));
            g.y = int(line.number("y"));
            g.width = int(line.number("width"));
            g.height = int(line.number("height"));
            g.xoffset = int(line.number("xoffset"));
            g.yoffset = int(line.number("yoffset"));
            g.xadvance = int(line.number("xadvance"));
            // The page bounds apply only once a common line has given a positive size: with
            // scaleW=256, x=250 and width=10 end at 260 and the glyph is dropped. Empty rectangles
            // pass, so a space can still carry its advance.
            if (id < 0 || id > 0x10FFFF || g.width < 0 || g.height < 0 || g.x < 0 || g.y < 0 ||
                (_scaleW > 0 && g.x + g.width > _scaleW) || (_scaleH > 0 && g.y + g.height > _scaleH)) {
                ++badGlyphs;
                continue;
            }
            _glyphs[char32_t(id)] = g;
        } else if (line.tag == "kerning") {
            ++kerningLines;
            long first = line.number("first", -1), second = line.number("second", -1);
            if (first >= 0 && second >= 0 && first <= 0x10FFFF && second <= 0x10FFFF)
                _kerning[kerningKey(char32_t(first), char32_t(second))] = int(line.number("amount"));
        }
    }
    if (!haveCommon || _lineHeight <= 0) {
        QX_LOG_ERROR("label", "\"%s\" is not a BMFont text file (no common line with a lineHeight)", _name.c_str());
        return false;
    }
    if (pageFile.empty()) {
        QX_LOG_ERROR("label", "bitmap font \"%s\" names no page 0 image", _name.c_str());
        return false;
    }
    // A count that was never announced stays -1 and cannot fail this test. With count=95 and 90
    // char lines the font is refused; extra lines are accepted.
    if (charLines < declaredChars || kerningLines < declaredKernings) {
        QX_LOG_ERROR("label", "bitmap font \"%s\" is cut short: %ld of %ld glyphs and %ld of %ld kerning pairs",
                     _name.c_str(), charLines, std::max(declaredChars, 0L), kerningLines,
                     std::max(declaredKernings, 0L));
        return false;
    }
    if (otherPages > 0)
        QX_LOG_WARN("label", "bitmap font \"%s\": %d glyphs on pages other than 0 are ignored", _name.c_str(),
                    otherPages);
    if (badGlyphs > 0)
        QX_LOG_WARN("label", "bitmap font \"%s\": %d glyphs with invalid ids or rectangles are ignored", _name.c_str(),
                    badGlyphs);
    // An absolute page path is used as it stands; any other is appended to folder, which must
    // therefore end in a slash or be empty.
    _pagePath = (!pageFile.empty() && pageFile[0] == '/') ? pageFile : folder + pageFile;
    return true;
}

// The pointer leads into the font's own table, which only parse() fills, so it stays good while
// the font is alive.
const BMFont::Glyph* BMFont::getGlyph(char32_t c) const {
    auto it = _glyphs.find(c);
    return it == _glyphs.end() ? nullptr : &it->second;
}

int BMFont::getKerning(char32_t first, char32_t second) const {
    if (_kerning.empty()) return 0;
    auto it = _kerning.find(kerningKey(first, second));
    return it == _kerning.end() ? 0 : it->second;
}

void BMFont::reportMissingGlyph(char32_t c) const {
    if (_reportedMissing) return;
    _reportedMissing = true;
    QX_LOG_WARN("label",
                "bitmap font \"%s\" has no glyph for U+%04X; such characters are skipped "
                "(reported once per font)",
                _name.c_str(), unsigned(c));
}

} // namespace qx
