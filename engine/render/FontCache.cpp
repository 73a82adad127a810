/*
 * Turns font names and single characters into font faces through fontconfig, and faces into open
 * SDL_ttf fonts. A name goes through resolve and a character through fallbackFor; the FontFace
 * either returns is what getFont opens. These three steps each keep their own map, which also
 * stores failed lookups and failed opens, so the work and its error line are not repeated until
 * purge empties the maps. If either library fails to start, _initialised stays false and all three
 * return empty results.
 */
#include "engine/render/FontCache.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include <SDL_ttf.h>
#include <algorithm>
#include <cctype>
#include <fontconfig/fontconfig.h>
#include <initializer_list>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The tests
// are nested because a preprocessor without __has_feature could not parse the call in a combined
// condition.
#define QX_FONTCACHE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QX_FONTCACHE_ASAN)
// fontconfig keeps a language cache of its own that only FcFini frees, and the cache is never
// torn down (fonts outlive static destruction), so leak checking would fail every program that
// looked up a fallback font. Ours are still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Keeps the sanitizer from listing the matched suppressions at exit.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace qx {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// UTF-8 bytes are where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool endsWith(const std::string& s, const char* suffix) {
    // Only s is lowered, so suffix must be passed in lower case: "Arial.TTF" then matches ".ttf".
    // The length test keeps the subtraction from wrapping on short names.
    std::string l = lower(s), x = suffix;
    return l.size() >= x.size() && l.compare(l.size() - x.size(), x.size(), x) == 0;
}

bool isFontFileName(const std::string& name) {
    return endsWith(name, ".ttf") || endsWith(name, ".otf") || endsWith(name, ".ttc");
}

// The part after the last '-' of a PostScript-style name ("Bold", "BoldMT", "Oblique").
bool isStyleName(const std::string& s) {
    std::string l = lower(s);
    // Substring search, so "BoldMT" counts as a style, while the "Sans" of "Noto-Sans" does not
    // and stays part of the family name.
    for (const char* word : {"bold", "italic", "oblique", "regular", "roman", "medium", "light", "black", "mt"})
        if (l.find(word) != std::string::npos) return true;
    return false;
}

// The face a pattern returned by fontconfig describes.
FontFace faceOf(FcPattern* font) {
    FontFace face;
    FcChar8* file = nullptr;
    // The string belongs to the pattern, so it is copied into the face before the caller destroys
    // the pattern. Without a file the face stays empty, which callers read as no match.
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return face;
    face.path = reinterpret_cast<const char*>(file);
    int index = 0, weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) == FcResultMatch) face.weight = weight;
    return face;
}

// SDL_ttf opens TrueType and OpenType files only (fontconfig also knows bitmap formats).
bool isOpenable(FcPattern* font) {
    FcChar8* format = nullptr;
    // A font that states no format is let through; if it cannot be opened, getFont reports it.
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch || !format) return true;
    std::string f = reinterpret_cast<const char*>(format);
    return f == "TrueType" || f == "CFF";
}

} // namespace

FontCache* FontCache::getInstance() {
    // Never destroyed: TTF fonts must not be closed after SDL_ttf's static state is gone.
    static FontCache* cache = new FontCache();
    return cache;
}

FontCache::FontCache() {
    bool fc = FcInit() == FcTrue;
    bool ttf = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!fc) QX_LOG_ERROR("font", "fontconfig could not be initialised; system fonts are unavailable");
    if (!ttf) QX_LOG_ERROR("font", "SDL_ttf could not be initialised: %s", TTF_GetError());
    _initialised = fc && ttf;
    if (_initialised) {
        std::string family;
        // Records which family fontconfig gives for the generic name. resolve compares against it
        // to notice that a requested family fell through to the default.
        match("sans-serif", FC_WEIGHT_REGULAR, false, &family);
        _defaultFamily = lower(family);
    }
}

FontFace FontCache::match(const std::string& family, int weight, bool italic, std::string* matchedFamily) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch gives correct results only after both substitutions, the configuration's rules
    // first and then the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FontFace face;
    if (FcPattern* font = FcFontMatch(nullptr, pattern, &result)) {
        if (isOpenable(font)) face = faceOf(font);
        FcChar8* name = nullptr;
        // The family name is reported even when the font was rejected as not openable; only the
        // face decides success.
        if (matchedFamily && FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch && name)
            *matchedFamily = reinterpret_cast<const char*>(name);
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return face;
}

FontFace FontCache::resolve(const std::string& name) {
    if (auto it = _resolved.find(name); it != _resolved.end()) return it->second;
    FontFace face;
    if (!_initialised) {
        // The constructor reported it; nothing to resolve with.
    } else if (isFontFileName(name)) {
        std::string path = FileUtils::getInstance()->fullPathForFilename(name);
        if (path.empty())
            QX_LOG_ERROR("font", "font file \"%s\" not found", name.c_str());
        else
            face.path = path;
    } else {
        std::string family = name, style;
        // "Helvetica-BoldOblique" splits into family "Helvetica" and style "boldoblique", which
        // sets both bold and italic. dash > 0 keeps a leading '-' from producing an empty family.
        if (auto dash = name.rfind('-'); dash != std::string::npos && dash > 0 && isStyleName(name.substr(dash + 1))) {
            family = name.substr(0, dash);
            style = lower(name.substr(dash + 1));
        }
        const bool bold = style.find("bold") != std::string::npos;
        const bool italic = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
        std::string matched;
        face = match(family, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR, italic, &matched);
        if (!face.isValid()) {
            QX_LOG_ERROR("font", "no usable font for \"%s\"", name.c_str());
        } else {
            // Aliases ("Helvetica" -> a metric twin) are fine; landing on the generic default
            // means fontconfig knew nothing better.
            std::string want = lower(family), got = lower(matched);
            bool generic = want == "sans-serif" || want == "sans" || want == "serif" || want == "monospace";
            // If the default is "DejaVu Sans", an unknown "Foo" that lands on it warns, but asking
            // for "DejaVu Sans" itself or for "serif" does not.
            if (!generic && got != want && got == _defaultFamily)
                QX_LOG_WARN("font", "font family \"%s\" is not installed; using \"%s\"", name.c_str(), matched.c_str());
        }
    }
    _resolved[name] = face;
    return face;
}

FontFace FontCache::fallbackFor(char32_t c, int weight, const std::string& lang) {
    // Weight and language are part of the key because either can change which font wins for the
    // same character.
    auto key = std::make_tuple(c, weight, lang);
    if (auto it = _fallbacks.find(key); it != _fallbacks.end()) return it->second;
    FontFace face;
    if (_initialised) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* chars = FcCharSetCreate();
        FcCharSetAddChar(chars, c);
        // The pattern holds its own reference to the set, so ours is still released below.
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        FcPatternAddInteger(pattern, FC_WEIGHT, weight);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (!lang.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Sorted best first; the best match may still lack the character, so check each.
        if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
            // Stops at the first font that has the character and that SDL_ttf can open; a bitmap
            // font with the glyph is passed over.
            for (int i = 0; i < set->nfont && !face.isValid(); ++i) {
                FcCharSet* has = nullptr;
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch &&
                    FcCharSetHasChar(has, c) && isOpenable(set->fonts[i]))
                    face = faceOf(set->fonts[i]);
            }
            FcFontSetDestroy(set);
        }
        FcCharSetDestroy(chars);
        FcPatternDestroy(pattern);
    }
    _fallbacks[key] = face;
    return face;
}

TTF_Font* FontCache::getFont(const FontFace& face, int sizePoints, int outlinePixels) {
    if (!face.isValid() || !_initialised) return nullptr;
    // Clamped before the key is built, so sizes 0 and 1 share one entry, as do 1024 and 2000.
    sizePoints = std::clamp(sizePoints, 1, 1024);
    outlinePixels = std::max(0, outlinePixels);
    auto key = std::make_tuple(face.path, face.index, sizePoints, outlinePixels);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.path.c_str(), sizePoints, face.index);
    if (!font) {
        QX_LOG_ERROR("font", "cannot open font \"%s\" (face %d) at %d pt: %s", face.path.c_str(), face.index,
                     sizePoints, TTF_GetError());
    } else {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        // The outline is state of the TTF_Font itself. Having it in the key gives plain and
        // outlined text separate font objects, so neither changes the other.
        if (outlinePixels > 0) TTF_SetFontOutline(font, outlinePixels);
    }
    _fonts[key] = font; // a failure is remembered too, so it is reported once
    return font;
}

// Callers must drop their TTF_Font pointers first. Null entries are remembered failures and have
// nothing to close; once forgotten, they are tried and reported again. _defaultFamily is kept,
// since only the constructor sets it.
void FontCache::purge() {
    for (auto& [key, font] : _fonts)
        if (font) TTF_CloseFont(font);
    _fonts.clear();
    _resolved.clear();
    _fallbacks.clear();
}

} // namespace qx
