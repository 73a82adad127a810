/*
 * Produces one sample per call from a phase counted in cycles, rounding off the jumps of saw and
 * square and integrating the square into the triangle.
 */
#include "Oscillator.h"

#include <cmath>

namespace assetgen {
namespace {

// Nonzero only within one sample step of a jump. At phase 0 it returns -1, so the saw gives 0, the
// middle of its jump.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

float Oscillator::next(double hz) {
    double dt = hz / kSampleRate;
    double v = 0;
    switch (wave_) {
    case Wave::Sine:
        v = std::sin(2 * M_PI * phase_);
        break;
    case Wave::Saw:
        v = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt);
        break;
    case Wave::Square:
    case Wave::Triangle: {
        double sq = phase_ < 0.5 ? 1.0 : -1.0;
        sq += polyBlep(phase_, dt);
        sq -= polyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
        if (wave_ == Wave::Square) {
            v = sq;
        } else {
            // Leaky integration of the band-limited square gives a clean triangle.
            tri_ = dt * 4.0 * sq + (1.0 - dt * 0.5) * tri_;
            v = tri_;
        }
        break;
    }
    }
    // Advancing last lets hz change between calls without a break in phase.
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= std::floor(phase_);
    return static_cast<float>(v);
}

} // namespace assetgen
