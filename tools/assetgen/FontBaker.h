#pragma once
// Bakes a TrueType font into an AngelCode BMFont (text .fnt plus one page PNG). Glyphs are white
// on transparent so the engine can tint them; every printable ASCII character 32 … 126 is
// included, with the font's kerning pairs when it has a kerning table.
#include <string>

namespace assetgen {

struct FontBakeOptions {
    std::string ttfPath;
    std::string faceName; // written to the info line
    int pixelSize = 64;   // em size in pixels
    bool bold = false;    // recorded on the info line
    std::string fntPath;
    std::string pngPath;
    std::string pageFileName; // name recorded on the page line, relative to the .fnt
};

// Returns false (and prints one line) when the font cannot be read or a file cannot be written.
bool bakeBitmapFont(const FontBakeOptions& options);

} // namespace assetgen
