#pragma once
// Band-limited oscillator for the synthesised sounds.
#include "SampleFormat.h"

namespace assetgen {

// Phase-accumulating oscillator; the waveforms with corners use polyBLEP to stay alias-free.
class Oscillator {
public:
    enum class Wave { Sine, Triangle, Saw, Square };
    explicit Oscillator(Wave w = Wave::Sine, double phase = 0) : wave_(w), phase_(phase) {}
    float next(double hz);

private:
    Wave wave_;
    double phase_;
    double tri_ = 0;
};

} // namespace assetgen
