#pragma once
// The description of a particle effect, as read from our own .plist format (an Apple XML
// property list whose root <dict> holds the keys listed in resources/particle/README.md).
//
// Units: points, seconds, degrees. Emission angles are counter-clockwise from +x (90 = up);
// spin is clockwise, like node rotation. Colours are straight-alpha RGBA floats in 0..1.
// A "variance" v makes a value x + v * r with r uniform in [-1, 1] per particle.
#include "engine/base/Types.h"
#include <string>

namespace qx {

struct ParticleConfig {
    enum class EmitterMode { Gravity, Radial };
    // Free: a particle stays where it was emitted when the emitter moves (the default).
    // Relative: particles move with the emitter.
    enum class PositionType { Free, Relative };

    // Largest pool: the whole system is one submission of 4 vertices per particle.
    static constexpr int kMaxParticles = 16384;

    EmitterMode mode = EmitterMode::Gravity;
    PositionType positionType = PositionType::Free;
    int totalParticles = 0;           // pool size and cap of live particles, 0..kMaxParticles (required)
    float emissionRate = -1;          // particles per second; < 0: totalParticles / life
    float duration = -1;              // seconds of emission; -1 forever; 0 one burst of totalParticles
    float life = 0, lifeVariance = 0; // seconds (life is required)
    float angle = 90, angleVariance = 0;
    float startSize = 8, startSizeVariance = 0;
    float endSize = -1, endSizeVariance = 0; // endSize < 0: the start size throughout
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    float startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;
    Vec2 sourcePosition, sourcePositionVariance; // in the emitter's space
    // Gravity mode.
    Vec2 gravity;                                                         // points/s^2
    float speed = 0, speedVariance = 0;                                   // points/s
    float radialAcceleration = 0, radialAccelerationVariance = 0;         // points/s^2, + outwards
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0; // + counter-clockwise
    // Radial mode: particles circle the source, the radius going from start to end over life.
    float startRadius = 0, startRadiusVariance = 0;
    float endRadius = -1, endRadiusVariance = 0;            // endRadius < 0: the start radius throughout
    float rotatePerSecond = 0, rotatePerSecondVariance = 0; // degrees/s, + counter-clockwise
    bool additive = false;                                  // blend: additive (ONE, ONE) or normal (premultiplied)
    bool autoRemoveOnFinish = false;                        // remove the system from its parent once it is done
    float prewarmSeconds = 0; // simulated on first entering the stage, so a steady effect starts full
    // The particle picture: a frame of the SpriteFrameCache (loaded from spriteFrameAtlas when
    // the cache does not have it yet), or an image file through the TextureCache; neither: a
    // plain square in the particle colour.
    std::string spriteFrame, spriteFrameAtlas, textureFile;

    // Fills out from plist text. False with the first problem in error (a required key is
    // missing, a key is unknown, a value has the wrong kind or is out of range, the XML is
    // malformed); out is then unspecified.
    static bool parse(const std::string& plistText, ParticleConfig& out, std::string& error);
};

} // namespace qx
