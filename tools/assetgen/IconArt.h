#pragma once
// Flat icons and round buttons: item_jewel, item_bomb, new_mark, help_arrow, speed_arrow,
// result_guage, retry_icon, video_clip, indicator, icon_star, icon_save, best_mark and the
// buttons btn_menu, btn_home, btn_rank, btn_setting, btn_empty, btn_back.
// Frames that the game tints are drawn white; the others carry their own colours.
#include "AtlasPacker.h"

#include <string>

namespace assetgen {

// fontDir: folder holding PT Sans Caption Bold, PTC75F.ttf (for the text of new_mark).
bool addIconFrames(AtlasPacker& atlas, const std::string& fontDir);

} // namespace assetgen
