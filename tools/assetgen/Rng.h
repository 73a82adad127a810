#pragma once
// Seeded PCG32 generator: the only source of randomness in the asset generator, so every run
// produces byte-identical files.
#include <cstdint>

namespace assetgen {

class Rng {
public:
    explicit Rng(uint64_t seed, uint64_t stream = 54u) {
        inc_ = (stream << 1u) | 1u;
        next();
        state_ += seed;
        next();
    }
    uint32_t next() {
        uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    // Uniform in [0, 1).
    double uniform() { return next() * (1.0 / 4294967296.0); }
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Uniform in [-1, 1).
    double bipolar() { return uniform() * 2.0 - 1.0; }

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

} // namespace assetgen
