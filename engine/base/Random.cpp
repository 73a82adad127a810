#include "engine/base/Random.h"
#include <stdlib.h> // glibc 2.36+ provides arc4random

namespace qx {

namespace {
bool g_seeded = false;
std::uint64_t g_state = 0;

// splitmix64: small, fast and the same on every platform, so seeded runs repeat everywhere.
std::uint64_t next64() {
    std::uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

std::uint32_t random32() {
    if (g_seeded) return static_cast<std::uint32_t>(next64() >> 32);
    return arc4random();
}

std::uint32_t random32Uniform(std::uint32_t upperBound) {
    if (upperBound < 2) return 0;
    if (!g_seeded) return arc4random_uniform(upperBound);
    // Rejection sampling as arc4random_uniform does.
    std::uint32_t min = -upperBound % upperBound;
    for (;;) {
        std::uint32_t r = random32();
        if (r >= min) return r % upperBound;
    }
}

void seedRandom(std::uint64_t seed) {
    g_seeded = true;
    g_state = seed;
}
void unseedRandom() { g_seeded = false; }
bool isRandomSeeded() { return g_seeded; }

} // namespace qx
