#pragma once
// The ball: a sprite of the selected skin (frame "ball%03d", scale 0.46).
//
// A counted ball belongs to the current volley: it is listed in _ballList from init until it
// is destroyed, and the destruction of the last counted ball asks the play field it entered
// (when there is one) to end the turn. A launched ball grows from scale 0 to 0.46 in getDur(0.2) s, then
// gets a dynamic circle body (radius 50 x scale, category 2, masks 15, speed limit 600,
// angular limit 45) and its launch velocity; it removes itself once below y = 0.
// A picture ball (counted false) never gets a body unless launched, and is never listed.
//
// Every flying ball leaves the field, however it got stuck: a ball that for
// getDur(kStillSeconds) has neither come kProgressDrop points lower than ever before nor hit a
// block is pushed down towards the middle at the minimum speed; one that still makes no
// progress for as long again is dropped: it no longer touches anything but the walls
// (no block hits), shows at half opacity and falls out. A ball resting on jewels wedged
// against a wall, or on anything else that is not a block, would otherwise hold the turn for
// ever.
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/scene/Sprite.h"
#include <deque>

class fieldEvents;
class spMoveTrace;

class spBall : public qx::Sprite {
public:
    // The counted balls that exist, in creation order (not owned).
    static inline std::deque<spBall*> _ballList;

    static constexpr float kScale = 0.46f;
    static constexpr float kSpeed = 400.f;
    static constexpr float kFastSpeed = 600.f;
    static constexpr float kMinSpeedAfterHit = 250.f;
    static constexpr float kSpeedLimit = 600.f;
    static constexpr float kAngularSpeedLimit = 45.f;
    // At play speed 1 (speedLabel::getDur): 8 seconds of simulated time at any speed, twice
    // the longest rise and fall after a hit at the speed limit.
    static constexpr float kStillSeconds = 4.f;
    static constexpr float kProgressDrop = 2.f;

    // skinIndex -1: the selected skin. Null when the skin frame does not exist (a counted
    // ball is listed until the object is destroyed, also then).
    static spBall* create(int skinIndex, bool counted);

    // Prepares a launch towards target (field point): scale 0, then growth and readyShot.
    // Speed 600 when fast, else 400.
    void setForce(const qx::Vec2& target, bool fast);
    // Plays the launch sound, builds the body, the trail and sets the launch velocity.
    void readyShot();
    // (Re)builds the body at the current scale and schedules the frame update.
    void makePhysicsBody();
    spMoveTrace* makeTrace();
    void update(float dt) override;
    // Takes the field it stands in (fieldEvents::of) as the one it reports to.
    void onEnter() override;
    // Speed raised to 250 (same direction) when below; faster balls are left alone. A block
    // hit is progress (see the header comment).
    void resetVelocityByCollision();
    // The idle wobble of a picture ball (delay 0: a random one of 0..0.59 s).
    void selfWave(float delaySeconds);
    void realSelfWave();

    bool isCounted() const { return _counted; }
    // The field this ball reports to (the one it last entered), or null.
    fieldEvents* getField() const { return _field; }
    bool isRemoved() const { return _removed; }
    // Pushed once for making no progress; dropped (falls through everything but the walls).
    bool isNudged() const { return _nudged; }
    bool isDropped() const { return _dropped; }
    const qx::Vec2& getLaunchVelocity() const { return _launchVelocity; }
    spMoveTrace* getTrace() const { return _trace.get(); }

protected:
    spBall() = default;
    ~spBall() override;
    using qx::Sprite::init;
    bool init(int skinIndex, bool counted);

private:
    // Lets go of the trace: it forgets this ball and leaves its parent.
    void dropTrace();
    // The progress rule of the header comment, once per frame of flight.
    void watchProgress(float dt);
    void drop();

    bool _removed = false;
    bool _watching = false; // _lowestY holds the lowest point of the flight
    float _lowestY = 0;
    float _stillSeconds = 0;
    bool _nudged = false;
    bool _dropped = false;
    // Held, so that it cannot die before this ball tells it to forget it (see spMoveTrace).
    qx::RefPtr<spMoveTrace> _trace;
    bool _counted = false;
    fieldEvents* _field = nullptr; // not owned; the field unlists its balls before it goes
    qx::Vec2 _launchVelocity;
    qx::Vec2 _home;
};
