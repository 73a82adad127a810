#pragma once
// One TrueType font file opened with FreeType and usable by cairo. Text is drawn as filled
// outlines with fixed font options (grey antialiasing, no hinting), so output does not depend on
// the machine's fontconfig settings.
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace assetgen {

class FontFace {
public:
    // Opens the file; valid() is false (and one line is printed) when it cannot be read.
    explicit FontFace(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool valid() const { return face_ != nullptr; }
    FT_Face ftFace() const { return ftFace_; }

    // Adds the outline of `text` at baseline origin (x, y) with the given pixel size to the path.
    void textPath(cairo_t* cr, const std::string& text, double x, double y, double sizePx) const;
    // Fills `text` with the current source, its ink box centred on (cx, cy).
    void drawCentered(cairo_t* cr, const std::string& text, double cx, double cy, double sizePx) const;
    // Ink extents of `text` at sizePx (x bearing, y bearing, width, height, x advance).
    cairo_text_extents_t measure(cairo_t* cr, const std::string& text, double sizePx) const;

    // Releases cairo's font caches and FreeType once all faces are gone (end of program).
    static void shutdown();

private:
    void select(cairo_t* cr, double sizePx) const;

    FT_Face ftFace_ = nullptr;
    cairo_font_face_t* face_ = nullptr;
};

} // namespace assetgen
