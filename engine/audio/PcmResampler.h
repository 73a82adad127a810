#pragma once
// Changes the playback rate of interleaved signed 16-bit PCM, which is how AudioEngine
// plays an effect at another pitch (SDL2_mixer itself has no pitch control).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

class PcmResampler {
public:
    // samples holds frames * channels values. Returns round(frames / pitch) frames (at least
    // one when frames > 0) that, played at the original rate, sound pitch times higher and
    // last 1 / pitch as long. Linear interpolation between neighbouring frames; the last
    // frame is held at the end. pitch > 0, channels >= 1.
    static std::vector<std::int16_t> resample(const std::int16_t* samples, std::size_t frames, int channels,
                                              double pitch);
};

} // namespace qx
