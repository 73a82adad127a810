#pragma once
// Deterministic white noise for the synthesised sounds.
#include "Rng.h"

namespace assetgen {

// White noise from the seeded generator.
class Noise {
public:
    explicit Noise(uint64_t seed) : rng_(seed) {}
    float next() { return static_cast<float>(rng_.bipolar()); }

private:
    Rng rng_;
};

} // namespace assetgen
