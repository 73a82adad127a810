#pragma once
// The 81 ball skins ball000 … ball080: 100 × 100 frames holding a disc of radius 49, which the
// game shows at scale 0.46 (a ball of radius 23 points). Skins grow fancier with their number,
// as their price does.
#include "AtlasPacker.h"

#include <string>

namespace assetgen {

constexpr int kBallSkinCount = 81;

// Draws skin `index` (0 … 80) onto a new canvas.
Canvas drawBallSkin(int index);

bool addBallFrames(AtlasPacker& atlas);

// A contact sheet for judging the skins: nine to a row, each at its full 100 pixels and at
// the 46 points it has in play, on the play field's dark panel, with its number. A tool
// output (not shipped).
bool writeBallSheet(const std::string& path);

} // namespace assetgen
