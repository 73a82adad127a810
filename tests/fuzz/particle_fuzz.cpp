// Hostile particle files through ParticleConfig::parse: a refusal names its reason, and what
// is accepted stays within the ranges the particle system relies on.
#include "engine/scene/ParticleConfig.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qx::ParticleConfig config;
    std::string error;
    if (!qx::ParticleConfig::parse(text, config, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(config.totalParticles >= 0 && config.totalParticles <= qx::ParticleConfig::kMaxParticles);
    for (float v : {config.emissionRate, config.duration, config.life, config.lifeVariance, config.startSize,
                    config.endSize, config.speed, config.startRadius, config.prewarmSeconds})
        FUZZ_CHECK(std::isfinite(v));
    // Life is required and not negative (a variance may take a particle's life below 0: the
    // system then ends it at once).
    FUZZ_CHECK(config.life >= 0);
    FUZZ_CHECK(std::isfinite(config.life + std::fabs(config.lifeVariance)));
    return 0;
}
