/*
 * Runs a particle effect from a ParticleConfig: it loads the picture, emits and moves particles on
 * each update, and draws them as one batch of quads. Live particles fill the front of a fixed
 * pool, slots 0 to _count - 1; emission appends there and death moves the last one into the gap. A
 * particle's position is an offset from its origin, which is the emitter's world position in Free
 * mode and zero in Relative mode. update changes this state, while draw and getParticle turn it
 * into node space. The index list is built when the pool grows, not per frame.
 */
#include "engine/scene/ParticleSystem.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Emission counts are sums of dt * rate; without the slack, 60 steps of 1/60 s at 10 per
// second could come out as 9.999999 and emit one particle late.
constexpr double kCountSlack = 1e-6;

// Uniform in [-1, 1], from the engine's (possibly seeded) random source.
float randomSigned() { return static_cast<float>(double(random32()) * (2.0 / 4294967296.0) - 1.0); }

// Draws a random number even when variance is 0, so a zero variance does not shift the values that
// later calls get from a seeded source.
float vary(float value, float variance) { return value + variance * randomSigned(); }

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// Each channel varies on its own and is clamped, so a start of 0.9 with variance 0.3 never goes
// above 1.
Color4F varyColor(const Color4F& c, const Color4F& v) {
    // Draw the four in a fixed order: argument evaluation order is unspecified.
    float r = clamp01(vary(c.r, v.r));
    float g = clamp01(vary(c.g, v.g));
    float b = clamp01(vary(c.b, v.b));
    float a = clamp01(vary(c.a, v.a));
    return {r, g, b, a};
}

// Rounds to nearest: 0.5 becomes 127.5 and then 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)); }

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/", and a bare name gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// Returns null after logging when the file is missing, empty or invalid. The resolved path is
// handed to init, which uses it to look for a texture beside the plist.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(plistFile);
    if (path.empty()) {
        QX_LOG_ERROR("particle", "particle file '%s' not found", plistFile.c_str());
        return nullptr;
    }
    std::string text = files->getStringFromFile(path, FileUtils::kMaxTextResourceBytes);
    if (text.empty()) {
        QX_LOG_ERROR("particle", "particle file '%s' is empty or unreadable", plistFile.c_str());
        return nullptr;
    }
    ParticleConfig config;
    std::string error;
    if (!ParticleConfig::parse(text, config, error)) {
        QX_LOG_ERROR("particle", "particle file '%s': %s", plistFile.c_str(), error.c_str());
        return nullptr;
    }
    return createWith<ParticleSystem>(config, path);
}

// The config skips parse here, and the empty path means there is no folder to search for a
// texture.
ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    return createWith<ParticleSystem>(config, std::string());
}

bool ParticleSystem::init(const ParticleConfig& config, const std::string& plistPath) {
    if (!Node::init()) return false;
    const char* source = plistPath.empty() ? "particle description" : plistPath.c_str();
    // Checked again because a config built in code has not been through parse. Without this,
    // setTotalParticles would quietly clamp the number.
    if (config.totalParticles < 0 || config.totalParticles > kMaxParticles) {
        QX_LOG_ERROR("particle", "%s: totalParticles %d is outside 0..%d", source, config.totalParticles,
                     kMaxParticles);
        return false;
    }
    _config = config;

    // Texture corners in the order draw writes its vertices: bottom left, bottom right, top left,
    // top right. v is 1 at the bottom because the image's first row is at v 0.
    _texCoords[0] = {0, 1};
    _texCoords[1] = {1, 1};
    _texCoords[2] = {0, 0};
    _texCoords[3] = {1, 0};
    if (!config.spriteFrame.empty()) {
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        SpriteFrame* frame = frames->getSpriteFrameByName(config.spriteFrame);
        // The atlas is loaded only if the cache lacks the frame, and the lookup is then repeated.
        if (!frame && !config.spriteFrameAtlas.empty()) {
            frames->addSpriteFramesWithFile(config.spriteFrameAtlas);
            frame = frames->getSpriteFrameByName(config.spriteFrame);
        }
        if (!frame) {
            QX_LOG_ERROR("particle", "%s: no sprite frame '%s'", source, config.spriteFrame.c_str());
            return false;
        }
        _texture = frame->getTexture();
        const Size size = frame->getRect().size;
        _texCoords[0] = frame->texCoordAt(Vec2(0, 0));
        _texCoords[1] = frame->texCoordAt(Vec2(size.width, 0));
        _texCoords[2] = frame->texCoordAt(Vec2(0, size.height));
        _texCoords[3] = frame->texCoordAt(Vec2(size.width, size.height));
        // Height over width. Particle size is the quad's width, so a 64 by 32 frame gives 0.5 and
        // a particle of size 10 is drawn 10 by 5.
        _aspect = size.height / size.width;
    } else if (!config.textureFile.empty()) {
        // Beside the plist first, as an atlas finds its image.
        std::string name = config.textureFile;
        FileUtils* files = FileUtils::getInstance();
        // An absolute name, or one with no file beside the plist, goes to the texture cache as
        // written.
        if (!plistPath.empty() && name.front() != '/' && files->isFileExist(folderOf(plistPath) + name))
            name = folderOf(plistPath) + name;
        Texture* texture = TextureCache::getInstance()->addImage(name);
        if (!texture) {
            QX_LOG_ERROR("particle", "%s: texture '%s' cannot be loaded", source, config.textureFile.c_str());
            return false;
        }
        _texture = texture;
        const Rect whole(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
        // Bit 0 of i picks the right side and bit 1 the top, giving the same corner order as
        // above.
        for (int i = 0; i < 4; ++i) {
            Vec2 corner((i & 1) ? whole.size.width : 0, (i & 2) ? whole.size.height : 0);
            _texCoords[i] = SpriteFrame::texCoordIn(*texture, whole, false, corner);
        }
        _aspect = whole.size.height / whole.size.width;
    }

    // Set before setTotalParticles, which reads it to decide whether to derive the rate from the
    // total. An explicit rate is stored afterwards.
    _rateFollowsTotal = config.emissionRate < 0;
    setTotalParticles(config.totalParticles);
    if (!_rateFollowsTotal) _emissionRate = config.emissionRate;
    resetSystem();
    return true;
}

// Grows the pool and its vertex and index buffers together and never shrinks them, so lowering the
// total and raising it again allocates nothing.
void ParticleSystem::resizePool(int capacity) {
    const std::size_t old = _particles.size();
    const std::size_t n = static_cast<std::size_t>(capacity);
    if (n <= old) return;
    _particles.resize(n);
    _vertices.resize(n * 4);
    _indices.resize(n * 6);
    for (std::size_t i = old; i < n; ++i) {
        // Indices are 16-bit: with the 16384 limit the last quad starts at 65532 and ends at
        // 65535, the largest value that fits. A larger kMaxParticles would wrap here.
        const auto base = static_cast<std::uint16_t>(i * 4);
        // Two triangles, 0-1-2 and 2-1-3, share the diagonal from bottom right to top left and
        // keep the same winding.
        const std::uint16_t quad[6] = {base,
                                       std::uint16_t(base + 1),
                                       std::uint16_t(base + 2),
                                       std::uint16_t(base + 2),
                                       std::uint16_t(base + 1),
                                       std::uint16_t(base + 3)};
        std::copy(quad, quad + 6, _indices.begin() + static_cast<std::ptrdiff_t>(i * 6));
    }
}

void ParticleSystem::setTotalParticles(int count) {
    count = std::clamp(count, 0, kMaxParticles);
    resizePool(count);
    _total = count;
    // When the total drops below the live count, the particles at the end of the packed range
    // vanish at once.
    _count = std::min(_count, count);
    // The derived rate just keeps the pool full: 100 particles living 2 seconds give 50 per
    // second. A life of 0 gives rate 0 instead of a division by zero.
    if (_rateFollowsTotal) _emissionRate = _config.life > 0 ? float(count) / _config.life : 0.f;
}

// Fixes the rate, so later changes of the total no longer alter it. Negative or non-finite input
// becomes 0, which stops steady emission.
void ParticleSystem::setEmissionRate(float particlesPerSecond) {
    _emissionRate = std::isfinite(particlesPerSecond) ? std::max(0.f, particlesPerSecond) : 0.f;
    _rateFollowsTotal = false;
}

// Ends emission only; particles already alive keep moving in update until their time runs out.
void ParticleSystem::stopSystem() {
    _active = false;
    _burstPending = false;
}

// Drops all live particles and starts emission from time zero. The total and the rate stay as last
// set.
void ParticleSystem::resetSystem() {
    _count = 0;
    _elapsed = 0;
    _emitCounter = 0;
    _active = true;
    // Duration 0 means one burst, which the next update emits.
    _burstPending = _config.duration == 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
    // The flag limits prewarming to the first entry, so removing and re-adding the node does not
    // advance the effect again. A prewarm of 1 second takes about 30 steps.
    if (!_prewarmed && _config.prewarmSeconds > 0) {
        _prewarmed = true;
        // Capped so that a bad file cannot stall the frame.
        const float step = 1.f / 30.f, seconds = std::min(_config.prewarmSeconds, 60.f);
        for (float t = 0; t < seconds; t += step)
            update(step);
    }
}

// Fills a pool slot that may hold a dead particle's data. Only the motion fields of the current
// mode are set, and update reads only those. The order of the random draws determines the result
// for a given seed, so moving lines changes seeded effects.
void ParticleSystem::initParticle(Particle& p, Vec2 worldOrigin) {
    const ParticleConfig& c = _config;
    p.timeToLive = std::max(0.f, vary(c.life, c.lifeVariance));
    // Turns the difference between start and end into a rate per second: alpha going from 1 to 0
    // over 2 seconds changes by -0.5 per second. A zero lifetime gives zero rates and avoids
    // dividing by 0.
    const float invLife = p.timeToLive > 0 ? 1.f / p.timeToLive : 0.f;
    float x = vary(c.sourcePosition.x, c.sourcePositionVariance.x);
    float y = vary(c.sourcePosition.y, c.sourcePositionVariance.y);
    p.position = Vec2(x, y);
    p.origin = worldOrigin;

    p.color = varyColor(c.startColor, c.startColorVariance);
    Color4F end = varyColor(c.endColor, c.endColorVariance);
    p.deltaColor = Color4F((end.r - p.color.r) * invLife, (end.g - p.color.g) * invLife, (end.b - p.color.b) * invLife,
                           (end.a - p.color.a) * invLife);

    p.size = std::max(0.f, vary(c.startSize, c.startSizeVariance));
    // A negative endSize copies the size already varied for this particle, so its delta is exactly
    // 0.
    float endSize = c.endSize < 0 ? p.size : std::max(0.f, vary(c.endSize, c.endSizeVariance));
    p.deltaSize = (endSize - p.size) * invLife;

    p.spin = vary(c.startSpin, c.startSpinVariance);
    float endSpin = vary(c.endSpin, c.endSpinVariance);
    p.deltaSpin = (endSpin - p.spin) * invLife;

    const float angle = vary(c.angle, c.angleVariance);
    if (c.mode == ParticleConfig::EmitterMode::Gravity) {
        const float speed = vary(c.speed, c.speedVariance);
        const float a = degreesToRadians(angle);
        p.direction = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAcceleration = vary(c.radialAcceleration, c.radialAccelerationVariance);
        p.tangentialAcceleration = vary(c.tangentialAcceleration, c.tangentialAccelerationVariance);
    } else {
        // The source point is the centre; direction holds it in this mode.
        p.direction = p.position;
        p.angle = angle;
        p.radius = std::max(0.f, vary(c.startRadius, c.startRadiusVariance));
        float endRadius = c.endRadius < 0 ? p.radius : std::max(0.f, vary(c.endRadius, c.endRadiusVariance));
        p.deltaRadius = (endRadius - p.radius) * invLife;
        p.degreesPerSecond = vary(c.rotatePerSecond, c.rotatePerSecondVariance);
        const float r = degreesToRadians(p.angle);
        // Placed on the circle at once, so the position is right before update first moves it.
        p.position = p.direction + Vec2(std::cos(r), std::sin(r)) * p.radius;
    }
}

// Appends at the end of the live range and stops at the total, which never exceeds the pool size.
void ParticleSystem::emit(int count, Vec2 worldOrigin) {
    for (int i = 0; i < count && _count < _total; ++i)
        initParticle(_particles[static_cast<std::size_t>(_count++)], worldOrigin);
}

void ParticleSystem::update(float dt) {
    if (!(dt > 0)) dt = 0; // NaN and negative steps advance nothing

    if (_active) {
        double owed = 0;
        if (_burstPending) {
            owed = _total;
            _burstPending = false;
        } else if (_emissionRate > 0 && _count < _total) {
            // Only the part of this step inside the duration emits.
            double emitDt = dt;
            // For a duration of 1 s with 0.95 s elapsed and a step of 0.1 s, only 0.05 s emits.
            // Once the duration has passed, the clamp gives 0.
            if (_config.duration > 0) emitDt = std::clamp(double(_config.duration) - _elapsed, 0.0, double(dt));
            _emitCounter += emitDt * _emissionRate;
            // The whole part is emitted and the fraction carried over: at 10 per second a step of
            // 1/60 s adds about 0.167, so one particle appears every sixth step. The slack can
            // make owed slightly exceed the counter, so the remainder is held at 0 or above.
            owed = std::floor(_emitCounter + kCountSlack);
            _emitCounter = std::max(0.0, _emitCounter - owed);
        }
        // Particles owed beyond the free slots are dropped, not saved up for a burst later.
        const int n = static_cast<int>(std::min<double>(owed, _total - _count));
        if (n > 0) {
            // Captured once per step, so particles emitted together share one origin.
            const Vec2 origin =
                _config.positionType == PositionType::Free ? getNodeToWorldTransform().apply(Vec2(0, 0)) : Vec2(0, 0);
            emit(n, origin);
        }
        _elapsed += dt;
        // A negative duration never ends by itself. With duration 0 the system turns inactive in
        // the same update that emitted the burst.
        if (_config.duration >= 0 && _elapsed + kCountSlack >= _config.duration) _active = false;
    }

    const bool gravityMode = _config.mode == ParticleConfig::EmitterMode::Gravity;
    const Vec2 gravity = _config.gravity;
    // Particles emitted above are advanced by the full step too. i moves on only for a survivor,
    // because after a removal slot i holds another particle that still has to be processed.
    for (int i = 0; i < _count;) {
        Particle& p = _particles[static_cast<std::size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Swap-remove keeps the live particles packed at the front of the pool.
            p = _particles[static_cast<std::size_t>(_count - 1)];
            --_count;
            continue;
        }
        if (gravityMode) {
            Vec2 radial = p.position.normalized();
            // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1). It
            // must be computed before radial is scaled on the next line.
            Vec2 tangential(-radial.y * p.tangentialAcceleration, radial.x * p.tangentialAcceleration);
            radial *= p.radialAcceleration;
            // Velocity changes first and the new velocity then moves the particle. In this mode
            // direction is the velocity.
            p.direction += (radial + tangential + gravity) * dt;
            p.position += p.direction * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            // Held at 0 so that rounding or a long step cannot turn the radius negative and put
            // the particle on the opposite side.
            p.radius = std::max(0.f, p.radius + p.deltaRadius * dt);
            const float r = degreesToRadians(p.angle);
            p.position = p.direction + Vec2(std::cos(r), std::sin(r)) * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.spin += p.deltaSpin * dt;
        ++i;
    }

    // Last: removal may destroy this node.
    if (!_active && _count == 0 && _config.autoRemoveOnFinish && getParent()) removeFromParent();
}

// Gives the state in node space. An index is good only until the next update, since a removal
// moves the last particle into another slot.
ParticleSystem::ParticleView ParticleSystem::getParticle(int index) const {
    QX_ASSERT(index >= 0 && index < _count, "particle index out of range");
    if (index < 0 || index >= _count) return {};
    const Particle& p = _particles[static_cast<std::size_t>(index)];
    ParticleView view;
    view.position = p.position;
    // Brings the world origin into the node's current space, matching the centre that draw
    // computes.
    if (_config.positionType == PositionType::Free) view.position += getWorldToNodeTransform().apply(p.origin);
    view.size = p.size;
    view.spinDegrees = p.spin;
    // Stepped colours may drift slightly outside 0..1, so they are clamped when read, here and in
    // draw.
    view.color = Color4F(clamp01(p.color.r), clamp01(p.color.g), clamp01(p.color.b), clamp01(p.color.a));
    return view;
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform) {
    if (_count == 0 || !renderer.isEnabled()) return;
    const bool free = _config.positionType == PositionType::Free;
    AffineTransform toNode;
    if (free) {
        // The determinant is the area scale of the transform; near 0 there is no usable inverse.
        // The negated comparison also rejects NaN.
        const float det = transform.a * transform.d - transform.b * transform.c;
        if (!(std::fabs(det) > 1e-12f)) return; // scaled to nothing: no particle is visible
        toNode = transform.inverse();
    }
    const float opacity = _displayedOpacity / 255.f;
    const float tintR = _displayedColor.r / 255.f, tintG = _displayedColor.g / 255.f, tintB = _displayedColor.b / 255.f;

    Vertex* out = _vertices.data();
    for (int i = 0; i < _count; ++i, out += 4) {
        const Particle& p = _particles[static_cast<std::size_t>(i)];
        // Free particles keep their world origin: the current transform's linear part still
        // scales and turns their offsets, so the effect scales with the node.
        const Vec2 centre = free ? toNode.apply(p.origin) + p.position : p.position;
        const float hw = p.size * 0.5f, hh = p.size * _aspect * 0.5f;
        Vec2 dx(hw, 0), dy(0, hh);
        if (p.spin != 0) {
            // Positive angles turn counter-clockwise in y-up space, hence the minus sign: a spin
            // of 90 makes dx point straight down.
            const float r = -degreesToRadians(p.spin); // clockwise
            const float c = std::cos(r), s = std::sin(r);
            dx = Vec2(hw * c, hw * s);
            dy = Vec2(-hh * s, hh * c);
        }
        // Alpha is multiplied into the colour channels because the blending expects premultiplied
        // colour. White at alpha 0.5 with full opacity and no tint gives 128 in all four bytes.
        const float a = clamp01(p.color.a) * opacity;
        const Color4B color(toByte(clamp01(p.color.r) * a * tintR), toByte(clamp01(p.color.g) * a * tintG),
                            toByte(clamp01(p.color.b) * a * tintB), toByte(a));
        out[0].position = centre - dx - dy;
        out[1].position = centre + dx - dy;
        out[2].position = centre - dx + dy;
        out[3].position = centre + dx + dy;
        for (int k = 0; k < 4; ++k) {
            out[k].color = color;
            out[k].texCoord = _texCoords[k];
        }
    }
    // Live particles are packed at the front, so the first n quads of the prebuilt index list
    // cover exactly those written above.
    const auto n = static_cast<std::size_t>(_count);
    renderer.drawTriangles(_texture.get(), nullptr, getBlendFunc(), _vertices.data(), n * 4, _indices.data(), n * 6,
                           transform);
}

} // namespace qx
