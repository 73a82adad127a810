#pragma once
// A bitmap font in the BMFont text format (.fnt): lines "info", "common", "page", "chars",
// "char", "kernings", "kerning" of key=value pairs. One page is used (page id 0, its image
// beside the .fnt); glyphs on other pages are ignored with a warning.
//
// Units are pixels of the page image, which are points. Glyph offsets are from the top of
// the line (y down), as in the file.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include <cstdint>
#include <string>
#include <unordered_map>

namespace qx {

class BMFont : public Ref {
public:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0; // rectangle in the page, y down
        int xoffset = 0, yoffset = 0;            // from the pen position and the line top
        int xadvance = 0;
    };

    // The font of a .fnt resource name or path, parsed once and cached by full path (the cache
    // holds a reference; retain it to keep it past purgeCache). Null and one error line when
    // the file is missing or unreadable, is not a text BMFont, or its page image is missing.
    static BMFont* load(const std::string& fntFile);
    // Parses .fnt text; the page file is looked up relative to folder. Null and one error line
    // (naming nameForMessages) on bad text. Does not check that the page exists.
    static BMFont* createFromText(const std::string& text, const std::string& folder,
                                  const std::string& nameForMessages);
    static void purgeCache();

    // Null when the font has no glyph for c.
    const Glyph* getGlyph(char32_t c) const;
    // Extra advance between first and second (usually negative), 0 when none.
    int getKerning(char32_t first, char32_t second) const;
    int getLineHeight() const { return _lineHeight; }
    int getBase() const { return _base; }
    // The size the font was generated at (info size), in points.
    int getFontSize() const { return _size; }
    // Full path of the page image.
    const std::string& getPagePath() const { return _pagePath; }
    // The page size the glyph rectangles refer to (common scaleW, scaleH).
    Size getPageSize() const { return Size(float(_scaleW), float(_scaleH)); }
    std::size_t getGlyphCount() const { return _glyphs.size(); }
    const std::string& getName() const { return _name; }

    // Warns about the first character the font lacks; later ones stay silent.
    void reportMissingGlyph(char32_t c) const;

private:
    BMFont() = default;
    ~BMFont() override = default;
    bool parse(const std::string& text, const std::string& folder);

    std::string _name;
    std::string _pagePath;
    int _lineHeight = 0, _base = 0, _size = 0, _scaleW = 0, _scaleH = 0;
    std::unordered_map<char32_t, Glyph> _glyphs;
    std::unordered_map<std::uint64_t, int> _kerning;
    mutable bool _reportedMissing = false;
};

} // namespace qx
