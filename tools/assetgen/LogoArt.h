#pragma once
// The title "QUILLIX": the logo frame, its gloss overlay and its moving shine, and the same logo
// as vector drawing for the splash pictures.
#include "AtlasPacker.h"
#include "FontFace.h"

namespace assetgen {

// Logo size in pixels at letter size 1.0 (the atlas frame "quillix").
struct LogoMetrics {
    double width, height;
};
LogoMetrics logoMetrics(const FontFace& bold, double scale);

// Draws the logo with its top-left corner at (x, y), `scale` 1.0 being the atlas size.
void drawLogo(cairo_t* cr, const FontFace& bold, double x, double y, double scale);

// Adds quillix, quillix_over1 and quillix_park.
bool addLogoFrames(AtlasPacker& atlas, const FontFace& bold);

} // namespace assetgen
