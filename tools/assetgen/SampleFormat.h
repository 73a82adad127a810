#pragma once
// The sample format of every generated sound: mono or stereo float buffers at 44.1 kHz, values
// in [-1, 1]; helpers to turn seconds and notes into samples and Hz.
#include <cmath>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;
using Buffer = std::vector<float>;

inline int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }
inline double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

} // namespace assetgen
