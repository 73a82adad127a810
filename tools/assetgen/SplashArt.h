#pragma once
// Splash pictures: the logo on the game's dark background, with a few faint blocks and balls in
// flight around it. Laid out for a portrait screen of any size.
#include "FontFace.h"

#include <string>

namespace assetgen {

// Draws and writes one splash picture of width × height pixels. Returns false on failure.
bool writeSplash(const std::string& path, int width, int height, const FontFace& bold);

} // namespace assetgen
