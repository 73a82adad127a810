#pragma once
// A node showing text, in a system font (SDL_ttf through fontconfig) or a bitmap font (.fnt).
//
// Text is UTF-8; invalid bytes show as U+FFFD. Lines break at '\n', and, with a width set
// (setDimensions, setWidth, setMaxLineWidth), at spaces and between CJK characters (see
// TextLayout). The content size is the laid-out size, up to date right after every setter,
// also with the renderer off. The anchor point defaults to (0.5, 0.5).
//
// System-font text is rendered on the CPU into one texture, only when text, font or layout
// change; the node's displayed colour and opacity tint it when drawn. Characters the font
// lacks come from fallback fonts. A font family that cannot be found falls back to
// fontconfig's choice (one message); without any usable font the label stays empty.
//
// Bitmap-font text is one batch of glyph quads from the font's page, made when they are
// first drawn or asked for after a change (a label set many times a frame places its glyphs
// once). A one-line word of printable ASCII without a box or wrap width, such as a number,
// is measured in one pass over its glyphs. Characters the font lacks are skipped (one
// warning per font). Outlines are for system fonts only; shadows work for both (unblurred
// for bitmap fonts). Glyphs entirely outside a set box height are not drawn; system-font
// text is clipped to its box.
#include "engine/base/RefPtr.h"
#include "engine/render/BMFont.h"
#include "engine/render/Renderer.h"
#include "engine/render/SystemFontText.h"
#include "engine/render/TextAlignment.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextStyle.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include <string>
#include <vector>

namespace qx {

class Label : public Node {
public:
    // fontFamily: "Helvetica", "Helvetica-Bold", "Arial", ... or a .ttf/.otf/.ttc file.
    // fontSize in points. dimensions 0 in an axis: that axis fits the text.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontFamily, float fontSize,
                                       const Size& dimensions = Size(), TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);
    // Null and one error line when the .fnt or its page image is missing or unreadable.
    // maxLineWidth > 0 wraps lines longer than that many points.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlign = TextHAlignment::Left, float maxLineWidth = 0);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // Laid-out lines (0 for an empty text).
    int getStringNumLines() const;

    // System fonts only (ignored for bitmap fonts).
    void setSystemFontName(const std::string& fontFamily);
    const std::string& getSystemFontName() const { return _style.fontName; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return _style.fontSize; }

    void setAlignment(TextHAlignment hAlign);
    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    TextHAlignment getHorizontalAlignment() const { return _style.hAlign; }
    TextVAlignment getVerticalAlignment() const { return _style.vAlign; }
    // The box; 0 in an axis fits the text in that axis. A width wraps the text.
    void setDimensions(float width, float height);
    Size getDimensions() const { return _style.dimensions; }
    // setDimensions(width, current height).
    void setWidth(float width);
    // Wraps at width points without fixing the box width (ignored while a box width is set).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _style.maxLineWidth; }

    // System fonts: an outline of sizePixels (> 0; 0 switches it off) in color around glyphs.
    void enableOutline(const Color4B& color, int sizePixels = 1);
    // A copy of the text in color behind it, offset points (y up), blurred by blurRadius pixels.
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void disableShadow();
    // The glyphs' own colour (straight alpha); the node colour and opacity multiply it.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _style.textColor; }

    bool isBMFont() const { return _bmFont != nullptr; }
    BMFont* getBMFont() const { return _bmFont.get(); }
    const TextStyle& getStyle() const { return _style; }

    // System fonts: the bitmap the label's texture is made from (what draw shows, before the
    // node's colour and opacity). Empty for bitmap fonts and empty text.
    SystemFontText::Bitmap renderBitmap() const { return isBMFont() ? SystemFontText::Bitmap() : _system.rasterize(); }
    // Bitmap fonts: the glyph quads in node space, 4 vertices per glyph (bottom-left,
    // bottom-right, top-left, top-right), colours unset. Valid until the next change.
    const std::vector<Vertex>& getGlyphQuads() const;
    // System fonts: the texture drawn, made by the first draw after a change (null before,
    // with the renderer off, and for empty text). Bitmap fonts: the page.
    Texture* getTexture() const { return _bmFont ? _page.get() : _texture.get(); }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    Label() = default;
    ~Label() override = default;
    using Node::init;
    bool init(const std::string& text, const TextStyle& style, BMFont* bmFont);

private:
    void relayout();
    // Colours or shadow changed: the system-font texture is painted again, the layout stays.
    void repaint();
    void layoutBMFont();
    // True when the text can take the one-line path (see the top of this file).
    bool isPlainWord() const;
    void placeGlyphs() const;
    void drawBMFont(Renderer& renderer, const AffineTransform& transform);

    std::string _text;
    TextStyle _style;
    // System font.
    SystemFontText _system;
    RefPtr<Texture> _texture;
    Vec2 _textureOrigin;
    bool _textureDirty = true;
    // Bitmap font.
    RefPtr<BMFont> _bmFont;
    RefPtr<Texture> _page;
    TextLayout _bmLayout;
    std::u32string _bmText;  // the text laid out by _bmLayout
    bool _plainWord = false; // laid out as one line without _bmLayout
    float _bmBoxHeight = 0;  // of the laid-out box; glyphs are placed from its top
    mutable bool _quadsDirty = true;
    mutable std::vector<Vertex> _quads;
    std::vector<Vertex> _drawBuffer;
    std::vector<std::uint16_t> _indices;
};

} // namespace qx
