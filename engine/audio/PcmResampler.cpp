/*
 * Each output frame is mapped back to a fractional input position and blended from the two input
 * frames around it, channel by channel.
 */
#include "engine/audio/PcmResampler.h"
#include "engine/base/Log.h"
#include <algorithm>
#include <cmath>

namespace qx {

std::vector<std::int16_t> PcmResampler::resample(const std::int16_t* samples, std::size_t frames, int channels,
                                                 double pitch) {
    QX_ASSERT(pitch > 0 && channels >= 1, "resample needs pitch > 0 and at least one channel");
    if (frames == 0 || !(pitch > 0) || channels < 1) return {};
    // At pitch 2, 1000 frames become 500; at pitch 0.5 they become 2000. The max keeps one frame
    // when a high pitch would round to 0.
    const std::size_t outFrames = std::max<std::size_t>(1, std::size_t(std::llround(double(frames) / pitch)));
    const std::size_t ch = std::size_t(channels);
    std::vector<std::int16_t> out(outFrames * ch);
    for (std::size_t i = 0; i < outFrames; ++i) {
        // Positions from the index, not by accumulating pitch: no drift over long sounds.
        const double pos = double(i) * pitch;
        std::size_t i0 = std::size_t(pos);
        double frac = pos - double(i0);
        // The last frame has no right neighbour; frac 0 makes b equal a, so nothing past the
        // buffer is read.
        if (i0 >= frames - 1) {
            i0 = frames - 1;
            frac = 0;
        }
        const std::int16_t* a = samples + i0 * ch;
        const std::int16_t* b = frac > 0 ? a + ch : a;
        for (std::size_t c = 0; c < ch; ++c) {
            const double v = double(a[c]) + (double(b[c]) - double(a[c])) * frac;
            out[i * ch + c] = std::int16_t(std::lround(v));
        }
    }
    return out;
}

} // namespace qx
