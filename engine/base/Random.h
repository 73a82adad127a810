#pragma once
// The process's one random source. arc4random in the product; a seeded
// generator (reproducible runs, --seed, tests) once seedRandom was called.
#include <cstdint>

namespace qx {

std::uint32_t random32();
// Uniform in [0, upperBound) without modulo bias; 0 when upperBound is 0.
std::uint32_t random32Uniform(std::uint32_t upperBound);
// Switches to the seeded generator with this seed.
void seedRandom(std::uint64_t seed);
// Back to arc4random.
void unseedRandom();
bool isRandomSeeded();

} // namespace qx
