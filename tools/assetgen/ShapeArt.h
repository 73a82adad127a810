#pragma once
// White, tintable frames of the play field and the panels: discs, rings, boxes, triangles,
// rounded boxes and their edges, glows and the more-ball item. Sizes are in pixels, one pixel
// per design point, as the game scales them.
#include "AtlasPacker.h"

namespace assetgen {

// Adds circle_100, circle_e_100, circle_e4_108, circle_gg, white_circle, box_11, box_e_11,
// triangle_118, triangle_e_118, round_box_16_40, round_box_16_40_h, round_edge_16_44, more_ball.
bool addShapeFrames(AtlasPacker& atlas);

// Fills the canvas with a white disc whose alpha follows a smooth radial profile:
// opaque up to `core` (fraction of the radius), then easing out to 0 at the rim.
void drawSoftDisc(Canvas& c, double core, double peakAlpha);

} // namespace assetgen
