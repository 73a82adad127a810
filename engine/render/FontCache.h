#pragma once
// System fonts: family names resolved through fontconfig, per-character fallback fonts, and
// the SDL_ttf fonts opened from them. Main thread only.
//
// Sizes are in points, and one point is one pixel (SDL_ttf at 72 dpi). Opened fonts are cached
// by (file, face index, size, outline) and stay valid until purge(); nobody closes them.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace qx {

// One face of a font file (collections such as .ttc hold several). Empty path: none.
struct FontFace {
    std::string path;
    int index = 0;
    int weight = 80; // fontconfig weight (80 regular, 200 bold)
    bool isValid() const { return !path.empty(); }
    bool operator==(const FontFace& o) const { return path == o.path && index == o.index; }
};

class FontCache {
public:
    static FontCache* getInstance();

    // A family name ("Helvetica", "Arial"), optionally with a style after the last '-'
    // ("Helvetica-Bold", "Arial-BoldMT", "Helvetica-Oblique"; any style containing "Bold" is
    // bold), or a font file (resource name or path ending in .ttf, .otf or .ttc).
    // A family no installed font carries goes to fontconfig's best match, with one warning per
    // name when that is only the generic default. Empty face (one error) when fontconfig has
    // no font at all or a named font file is missing.
    FontFace resolve(const std::string& family);

    // A face that has a glyph for c, close to weight, preferring fonts for lang ("ja", "ko",
    // ... or empty). Empty when no installed font has the character. Cached per character.
    FontFace fallbackFor(char32_t c, int weight, const std::string& lang);

    // The face opened at sizePoints (clamped to 1..1024), drawing outlines of outlinePixels
    // when > 0. Null and one error per face and size when the file cannot be opened.
    TTF_Font* getFont(const FontFace& face, int sizePoints, int outlinePixels = 0);

    // Closes every font and forgets every lookup (fonts handed out become invalid).
    void purge();

private:
    FontCache();
    ~FontCache() = default;
    FontFace match(const std::string& family, int weight, bool italic, std::string* matchedFamily);

    bool _initialised = false;
    std::map<std::string, FontFace> _resolved;
    std::map<std::tuple<char32_t, int, std::string>, FontFace> _fallbacks;
    std::map<std::tuple<std::string, int, int, int>, TTF_Font*> _fonts;
    std::string _defaultFamily;
};

} // namespace qx
