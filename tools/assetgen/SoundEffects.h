#pragma once
// The game's sound effects (sound/fx_*.wav) and the common library's interface sounds
// (commonlib/sound/common_snd_*.wav), synthesised: 16-bit mono PCM at 44.1 kHz, peaks near
// -3 dBFS, no DC.
#include <string>
#include <vector>

namespace assetgen {

// Relative paths (below the resource root) of every effect writeSoundEffects produces.
std::vector<std::string> soundEffectFiles();

// Writes every effect below `root`, whose sound/ and commonlib/sound/ folders must exist.
bool writeSoundEffects(const std::string& root);

} // namespace assetgen
