/*
 * Turns one input sample into one wet stereo pair. The constructor allocates zeroed delay lines
 * for two separate banks, and process sends the same mono mix through both: combs in parallel,
 * then all-passes in series. Buffers, positions and stores carry the tail between calls, so
 * samples must arrive in order.
 */
#include "Reverb.h"

namespace assetgen {

// Feedback runs from 0.70 at size 0 to 0.98 at size 1; at 1 or above the tail would not decay.
Reverb::Reverb(double size, double damp)
    : feedback_(static_cast<float>(0.70 + 0.28 * size)), damp_(static_cast<float>(damp)) {
    // Mutually prime delay lengths (in samples at 44.1 kHz); the right channel is spread a little.
    static const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allpasses[4] = {556, 441, 341, 225};
    const int spread = 23;
    for (int c : combs) {
        combL_.push_back(Comb{std::vector<float>(static_cast<size_t>(c), 0.0f)});
        combR_.push_back(Comb{std::vector<float>(static_cast<size_t>(c + spread), 0.0f)});
    }
    for (int a : allpasses) {
        apL_.push_back(AllPass{std::vector<float>(static_cast<size_t>(a), 0.0f)});
        apR_.push_back(AllPass{std::vector<float>(static_cast<size_t>(a + spread), 0.0f)});
    }
}

void Reverb::process(float inL, float inR, float& outL, float& outR) {
    const float in = (inL + inR) * 0.015f;
    auto run = [&](std::vector<Comb>& combs, std::vector<AllPass>& aps) {
        float acc = 0;
        for (Comb& c : combs) {
            float y = c.buf[c.pos];
            // With damp_ 0 the delayed sample feeds back unchanged; with damp_ 1 the store stays
            // at 0 and nothing recirculates.
            c.store = y * (1 - damp_) + c.store * damp_;
            c.buf[c.pos] = in + c.store * feedback_;
            if (++c.pos == c.buf.size()) c.pos = 0;
            acc += y;
        }
        for (AllPass& a : aps) {
            float b = a.buf[a.pos];
            a.buf[a.pos] = acc + b * 0.5f;
            acc = b - acc;
            if (++a.pos == a.buf.size()) a.pos = 0;
        }
        return acc;
    };
    outL = run(combL_, apL_);
    outR = run(combR_, apR_);
}

} // namespace assetgen
