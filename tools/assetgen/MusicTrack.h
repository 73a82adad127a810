#pragma once
// The background music: a calm, looping piece (pad chords, bass, an electric-piano arpeggio, a
// soft lead and light percussion, with echo and reverb), synthesised in stereo at 44.1 kHz.
// The reverb and echo tails of the last bar are folded onto the start, so the sample loop is
// seamless.
#include <string>

namespace assetgen {

// Length of the loop in seconds (24 bars at 80 beats per minute).
double musicLoopSeconds();

// Writes the loop as a 16-bit stereo WAV. Returns false on failure.
bool writeMusicWav(const std::string& path);

} // namespace assetgen
