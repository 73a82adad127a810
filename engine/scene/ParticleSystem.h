#pragma once
// A particle emitter loaded from our .plist particle description (ParticleConfig; keys in
// resources/particle/README.md).
//
// The system emits while active and simulates its particles in update(dt), which it
// schedules itself when it enters the running scene; it draws all live particles as one
// submission (one texture, program and blend: one draw call). The node's transform applies
// to the whole effect: setScale scales the spread, the speeds and the particle sizes alike.
// Node colour and opacity multiply into the particle colours.
//
// Particles live in a pool sized to the total particle count: nothing is allocated per
// frame. Random values come from qx::random32(), so a seeded run repeats exactly.
//
// Emission: `emissionRate` particles per second (fractions carry over between frames) while
// fewer than the total are alive; a duration >= 0 stops emission after that many seconds of
// updates (the last frame emits only for the part inside the duration); duration 0 emits one
// burst of the total particle count at the first update. A system that is done (not active,
// no live particles) removes itself from its parent when auto-remove is on.
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleConfig.h"
#include <cstdint>
#include <string>
#include <vector>

namespace qx {

class ParticleSystem : public Node {
public:
    using PositionType = ParticleConfig::PositionType;
    static constexpr int kMaxParticles = ParticleConfig::kMaxParticles;

    // From a .plist file (resource name or path). Null with one error line ("[particle] ...")
    // when the file is missing or malformed, or its sprite frame or texture cannot be found.
    static ParticleSystem* create(const std::string& plistFile);
    // From a description; the texture is resolved as for a file (null, with a message, when
    // it cannot be found).
    static ParticleSystem* createWithConfig(const ParticleConfig& config);

    // The cap of live particles (the pool size), 0..kMaxParticles (clamped). Lowering it
    // drops live particles beyond the new count at once; raising it grows the pool (the only
    // allocation after creation). When the description has no emissionRate, the rate follows
    // the count: total / life.
    void setTotalParticles(int count);
    int getTotalParticles() const { return _total; }
    // Live particles.
    int getParticleCount() const { return _count; }

    // A live particle as it would be drawn now (tools, debug overlays, tests).
    struct ParticleView {
        Vec2 position;  // centre, in this node's space (free particles: from their world origin)
        float size = 0; // width in node points
        float spinDegrees = 0;
        Color4F color; // straight alpha, clamped to 0..1
    };
    // index in 0..getParticleCount()-1 (assert); the order changes as particles die.
    ParticleView getParticle(int index) const;

    // Emitting (true from creation until the duration ends or stopSystem).
    bool isActive() const { return _active; }
    // Stops emitting; live particles play out.
    void stopSystem();
    // Drops every particle and starts emitting anew (duration counted from now).
    void resetSystem();

    void setEmissionRate(float particlesPerSecond);
    float getEmissionRate() const { return _emissionRate; }
    void setPositionType(PositionType type) { _config.positionType = type; }
    PositionType getPositionType() const { return _config.positionType; }
    void setAutoRemoveOnFinish(bool remove) { _config.autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return _config.autoRemoveOnFinish; }
    BlendFunc getBlendFunc() const { return _config.additive ? BlendFunc::kAdditive : BlendFunc::kPremultiplied; }
    // Null when the particles are plain squares.
    Texture* getTexture() const { return _texture.get(); }
    const ParticleConfig& getConfig() const { return _config; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    friend class Node;
    ParticleSystem() = default;
    using Node::init;
    bool init(const ParticleConfig& config, const std::string& plistPath);

private:
    struct Particle {
        Vec2 position;  // node space, relative to origin
        Vec2 origin;    // Free: the emitter's world origin at emission; Relative: unused
        Vec2 direction; // gravity mode: velocity (points/s); radial mode: the centre
        Color4F color, deltaColor;
        float size, deltaSize;
        float spin, deltaSpin;
        float timeToLive;
        float radialAcceleration, tangentialAcceleration;   // gravity mode
        float angle, degreesPerSecond, radius, deltaRadius; // radial mode (angle in degrees)
    };
    void emit(int count, Vec2 worldOrigin);
    void initParticle(Particle& p, Vec2 worldOrigin);
    void resizePool(int capacity);

    ParticleConfig _config;
    std::vector<Particle> _particles;    // pool; the first _count are alive
    std::vector<Vertex> _vertices;       // 4 per pool slot
    std::vector<std::uint16_t> _indices; // 6 per pool slot, fixed
    int _total = 0, _count = 0;
    float _emissionRate = 0;
    bool _rateFollowsTotal = false;
    double _emitCounter = 0; // fraction of a particle owed by emission so far
    double _elapsed = 0;     // seconds of updates while active
    bool _active = true;
    bool _burstPending = false;
    bool _prewarmed = false;
    RefPtr<Texture> _texture;
    Tex2F _texCoords[4]; // bottom-left, bottom-right, top-left, top-right
    float _aspect = 1;   // picture height / width
};

} // namespace qx
