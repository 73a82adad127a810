/*
 * Filters sound one sample at a time: set() computes normalised coefficients and process() applies
 * them, keeping the last two inputs and outputs between calls.
 */
#include "Biquad.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

void Biquad::set(Type type, double hz, double q) {
    // Staying below half the sample rate keeps sin(w) and, for positive q, alpha above zero.
    hz = std::clamp(hz, 10.0, kSampleRate * 0.45);
    double w = 2 * M_PI * hz / kSampleRate;
    double cw = std::cos(w), sw = std::sin(w), alpha = sw / (2 * q);
    double a0 = 1 + alpha;
    switch (type) {
    case Type::LowPass:
        b0_ = (1 - cw) / 2;
        b1_ = 1 - cw;
        b2_ = (1 - cw) / 2;
        break;
    case Type::HighPass:
        b0_ = (1 + cw) / 2;
        b1_ = -(1 + cw);
        b2_ = (1 + cw) / 2;
        break;
    case Type::BandPass:
        b0_ = alpha;
        b1_ = 0;
        b2_ = -alpha;
        break;
    }
    a1_ = -2 * cw;
    a2_ = 1 - alpha;
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ /= a0;
    a2_ /= a0;
}

float Biquad::process(float x) {
    // History survives set(), so a sweep continues from the running signal.
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

} // namespace assetgen
