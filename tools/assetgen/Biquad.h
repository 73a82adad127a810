#pragma once
// Second-order filter for the synthesised sounds.
#include "SampleFormat.h"

namespace assetgen {

// Biquad filter (RBJ cookbook); set() may be called every sample for sweeps.
class Biquad {
public:
    enum class Type { LowPass, HighPass, BandPass };
    void set(Type type, double hz, double q);
    float process(float x);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

} // namespace assetgen
