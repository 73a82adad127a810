// ParticleSystem: emission over fixed steps, the live cap at run time, free and relative
// positions under moves and scale, seeded determinism, bad files, the shipped effects, and
// drawing as one batch.
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "tests/support/RenderTest.h"
#include "tests/support/TestSupport.h"
#include <cmath>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// A system of plain squares that do not move, with no randomness unless a test adds variance.
ParticleConfig still(int total, float rate, float life, float duration = -1) {
    ParticleConfig c;
    c.totalParticles = total;
    c.emissionRate = rate;
    c.life = life;
    // A negative duration emits without end, 0 gives a single burst, and a positive value is the
    // emission time in seconds.
    c.duration = duration;
    c.startSize = 4;
    return c;
}

// Gives each test a running scene, so that an added system is updated by step() like any other
// node.
class ParticleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        _scene = Scene::create();
        Engine::getInstance()->runWithScene(_scene);
        // One frame passes before the test body, so that the scene is already running when systems
        // are added and frames count from there.
        step(1);
    }
    void TearDown() override {
        // The seed is global state. Dropping it here also covers tests that stop early at a failed
        // ASSERT.
        unseedRandom();
        EngineTest::TearDown();
    }
    // Adds the system to the running scene (it schedules its own update there).
    ParticleSystem* add(ParticleSystem* system, Vec2 position = Vec2(320, 568)) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a pointer.
        EXPECT_NE(system, nullptr);
        if (!system) return nullptr;
        // Set before addChild, because entering the running scene can already emit particles when
        // the system prewarms.
        system->setPosition(position);
        _scene->addChild(system);
        return system;
    }
    Scene* _scene = nullptr;
};

TEST_F(ParticleTest, EmitsRateTimesTimeUnderAFixedStep) {
    // Expected counts are rate * dt * frames rounded down: 7.5 * 0.1 * 10 = 7.5 gives 7, and 1000
    // / 60 = 16.7 gives 16 in a single frame.
    struct Case {
        float rate, dt;
        int frames, expected;
    } cases[] = {
        {10, 1.f / 60, 60, 10}, // fractions carry over: no particle lost to rounding
        {10, 1.f / 60, 90, 15}, {7.5f, 0.1f, 10, 7}, {30, 1.f / 30, 3, 3}, {1000, 1.f / 60, 1, 16}, // several per frame
        {0, 1.f / 60, 60, 0},
    };
    for (const Case& c : cases) {
        // A total of 1000 and a life of 100 s keep the cap and particle deaths out of play, so the
        // live count equals the emitted count.
        ParticleSystem* ps = add(ParticleSystem::createWithConfig(still(1000, c.rate, 100)));
        step(c.frames, c.dt);
        EXPECT_EQ(ps->getParticleCount(), c.expected) << "rate " << c.rate << ", " << c.frames << " x " << c.dt;
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, PrewarmFillsASteadyEffectOnceWhenItFirstEnters) {
    // The life of 5 s exceeds the 3 s of prewarming and the total exceeds 30, so nothing dies or
    // is capped on the way.
    ParticleConfig c = still(100, 10, 5);
    c.prewarmSeconds = 3;
    // The reference keeps the system alive while it is out of the scene, so that the same object
    // enters twice.
    RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(c);
    EXPECT_EQ(ps->getParticleCount(), 0) << "nothing happens before the stage";
    add(ps);
    EXPECT_EQ(ps->getParticleCount(), 30) << "three seconds at 10 per second, all still alive";
    ps->removeFromParent();
    _scene->addChild(ps);
    EXPECT_EQ(ps->getParticleCount(), 30) << "entering again does not prewarm again";
}

TEST_F(ParticleTest, DurationEndsEmissionAndAZeroDurationIsOneBurst) {
    // 30/s for 0.5 s in 1/60 steps: 15; for 0.25 s in 0.1 steps the last step counts half: 7.
    ParticleSystem* a = add(ParticleSystem::createWithConfig(still(1000, 30, 100, 0.5f)));
    step(120);
    EXPECT_EQ(a->getParticleCount(), 15);
    // Active refers to emission only: the system is inactive here although its 15 particles are
    // still alive.
    EXPECT_FALSE(a->isActive());
    a->removeFromParent();

    ParticleSystem* b = add(ParticleSystem::createWithConfig(still(1000, 30, 100, 0.25f)));
    step(10, 0.1f);
    EXPECT_EQ(b->getParticleCount(), 7);
    b->removeFromParent();

    // With a duration of 0 the rate of 5 plays no part: the first update emits the whole total of
    // 12.
    ParticleSystem* burst = add(ParticleSystem::createWithConfig(still(12, 5, 100, 0)));
    step(1);
    EXPECT_EQ(burst->getParticleCount(), 12);
    EXPECT_FALSE(burst->isActive());
    step(60);
    EXPECT_EQ(burst->getParticleCount(), 12);

    // A reset starts over: the burst again, after the old particles are dropped.
    burst->resetSystem();
    // The reset only clears the particles and rearms the system; the new burst comes with the next
    // update.
    EXPECT_EQ(burst->getParticleCount(), 0);
    step(1);
    EXPECT_EQ(burst->getParticleCount(), 12);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifeAndAFinishedSystemRemovesItself) {
    ParticleConfig c = still(10, 0, 0.5f, 0);
    c.autoRemoveOnFinish = true;
    ParticleSystem* ps = add(ParticleSystem::createWithConfig(c));
    // The system takes itself out of the scene when finished, which could destroy it. This
    // reference keeps it valid for the checks that follow.
    RefPtr<ParticleSystem> watch(ps);
    // A life of 0.5 s is 30 frames. After 29 all particles are alive, and the two further frames
    // below pass the end even if the summed time rounds slightly low.
    step(29);
    EXPECT_EQ(ps->getParticleCount(), 10);
    EXPECT_EQ(ps->getParent(), _scene);
    step(2);
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_EQ(ps->getParent(), nullptr);
    EXPECT_EQ(_scene->getChildrenCount(), 0u);

    // Without auto-remove a finished system stays.
    ParticleSystem* kept = add(ParticleSystem::createWithConfig(still(10, 0, 0.5f, 0)));
    // 40 frames are about 0.67 s, past the 0.5 s life, so the system is finished but still has its
    // parent.
    step(40);
    EXPECT_EQ(kept->getParticleCount(), 0);
    EXPECT_EQ(kept->getParent(), _scene);
}

TEST_F(ParticleTest, LoweringTheTotalAtRunTimeDropsLiveParticlesAndCapsEmission) {
    ParticleSystem* ps = add(ParticleSystem::createWithConfig(still(50, 600, 100)));
    // 600 per second for 10 frames asks for 100 particles, twice the total.
    step(10);
    EXPECT_EQ(ps->getParticleCount(), 50); // capped by the pool
    ps->setTotalParticles(20);
    EXPECT_EQ(ps->getTotalParticles(), 20);
    EXPECT_EQ(ps->getParticleCount(), 20); // at once, not as they die
    step(10);
    EXPECT_EQ(ps->getParticleCount(), 20);
    // Raising it grows the pool past its first size; emission fills it again.
    ps->setTotalParticles(80);
    // Each frame brings 10 new particles, so 10 frames are more than enough for the 60 that are
    // lacking.
    step(10);
    EXPECT_EQ(ps->getParticleCount(), 80);
    // Out-of-range totals are clamped, not rejected: negative values to 0 and, below, values over
    // the maximum to the maximum.
    ps->setTotalParticles(-5);
    EXPECT_EQ(ps->getTotalParticles(), 0);
    EXPECT_EQ(ps->getParticleCount(), 0);
    ps->setTotalParticles(ParticleSystem::kMaxParticles + 1);
    EXPECT_EQ(ps->getTotalParticles(), ParticleSystem::kMaxParticles);
}

TEST_F(ParticleTest, WithoutAnEmissionRateTheRateFollowsTheTotal) {
    ParticleSystem* ps = add(ParticleSystem::createWithConfig(still(20, -1, 5)));
    // A negative rate in the configuration means total / life: 20 / 5 = 4 per second, then 10 / 5
    // = 2 after the total is halved.
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 4.f);
    ps->setTotalParticles(10);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 2.f);
    step(60);
    EXPECT_EQ(ps->getParticleCount(), 2);
    // A rate set explicitly stays when the total changes.
    ps->setEmissionRate(30);
    ps->setTotalParticles(40);
    // A derived rate would be 40 / 5 = 8 here; the explicit 30 takes precedence.
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 30.f);
}

TEST_F(ParticleTest, FreeParticlesStayWhereEmittedRelativeOnesFollowAndScaleAppliesToBoth) {
    struct Case {
        ParticleConfig::PositionType type;
        float scale;
        Vec2 expectedWorld; // of the particle after the emitter moved from (100,100) to (300,100)
    } cases[] = {
        // A particle moving right at 60 points/s for one second: 60 node points, times scale.
        {ParticleConfig::PositionType::Free, 1, {160, 100}},
        {ParticleConfig::PositionType::Free, 2, {220, 100}},
        {ParticleConfig::PositionType::Relative, 1, {360, 100}},
        {ParticleConfig::PositionType::Relative, 2, {420, 100}},
    };
    for (const Case& c : cases) {
        // A burst of one particle with a long life, so that index 0 is the same particle from
        // start to end.
        ParticleConfig config = still(1, 0, 100, 0);
        config.positionType = c.type;
        config.angle = 0;
        config.speed = 60;
        ParticleSystem* ps = add(ParticleSystem::createWithConfig(config), Vec2(100, 100));
        ps->setScale(c.scale);
        step(60);
        // No step follows the move, so the position read below must already reflect the emitter's
        // new place.
        ps->setPosition(300, 100);
        ASSERT_EQ(ps->getParticleCount(), 1);
        // Particle positions are reported in node space. A free particle at world x 160 therefore
        // reads as 160 - 300 = -140 at scale 1, and one at 220 as (220 - 300) / 2 = -40 at scale
        // 2, while a relative one reads 60 in both.
        Vec2 world = ps->convertToWorldSpace(ps->getParticle(0).position);
        EXPECT_NEAR(world.x, c.expectedWorld.x, 0.01f) << "scale " << c.scale;
        EXPECT_NEAR(world.y, c.expectedWorld.y, 0.01f) << "scale " << c.scale;
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, GravityAccelerationsAndColourRampAreApplied) {
    // Pulled down at 100 points/s^2 from rest: y = -0.5 * 100 * t^2 (semi-implicit Euler,
    // so slightly more), and the colour moves linearly from start to end over the life.
    ParticleConfig c = still(1, 0, 2, 0);
    c.gravity = Vec2(0, -100);
    c.startColor = Color4F(1, 0, 0, 1);
    c.endColor = Color4F(0, 0, 1, 0);
    c.startSize = 10;
    c.endSize = 30;
    ParticleSystem* ps = add(ParticleSystem::createWithConfig(c), Vec2(0, 0));
    // One second is half of the 2 s life, so colour components come to 0.5 and the size to (10 +
    // 30) / 2 = 20.
    step(60);
    ParticleSystem::ParticleView p = ps->getParticle(0);
    // Updating velocity before position over 60 steps gives 50 * 61 / 60, about 50.8, which the
    // tolerance of 1 allows for.
    EXPECT_NEAR(p.position.y, -50.f, 1.f);
    EXPECT_NEAR(p.position.x, 0.f, 1e-4f);
    EXPECT_NEAR(p.color.r, 0.5f, 0.01f);
    EXPECT_NEAR(p.color.b, 0.5f, 0.01f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.01f);
    EXPECT_NEAR(p.size, 20.f, 0.2f);
}

TEST_F(ParticleTest, RadialModeCirclesTheSource) {
    ParticleConfig c = still(1, 0, 10, 0);
    c.mode = ParticleConfig::EmitterMode::Radial;
    c.angle = 0;
    c.startRadius = 40;
    c.endRadius = 20; // shrinks by 2 points/s
    c.rotatePerSecond = 90;
    ParticleSystem* ps = add(ParticleSystem::createWithConfig(c), Vec2(0, 0));
    step(60);
    Vec2 p = ps->getParticle(0).position;
    // After one of the 10 seconds the radius is 40 - 20 / 10 = 38, and the particle has turned by
    // 90 degrees from its start angle of 0.
    EXPECT_NEAR(p.length(), 38.f, 0.1f);
    EXPECT_NEAR(radiansToDegrees(p.angleRadians()), 90.f, 0.5f);
}

TEST_F(ParticleTest, ASeededRunRepeatsExactly) {
    auto run = [this](std::uint64_t seed) {
        // Seeding comes before loading and emitting, so that every random draw of the run starts
        // from the same state.
        seedRandom(seed);
        std::vector<ParticleSystem::ParticleView> out;
        ParticleSystem* ps = add(ParticleSystem::create("particle/common_back_effect.plist"));
        // A failed load returns an empty list, which the size check after the runs turns into a
        // failure.
        if (!ps) return out;
        ps->setScale(3);
        step(240);
        for (int i = 0; i < ps->getParticleCount(); ++i)
            out.push_back(ps->getParticle(i));
        // Removed so that the next run is not disturbed by a second system drawing from the same
        // random sequence.
        ps->removeFromParent();
        return out;
    };
    // The declarations run from left to right and each call seeds anew, so b repeats a whatever a
    // has consumed.
    auto a = run(7), b = run(7), c = run(8);
    ASSERT_GT(a.size(), 3u);
    // Equal sizes are required before the loop, because it indexes both lists with one counter.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].size, b[i].size) << i;
        EXPECT_EQ(a[i].color, b[i].color) << i;
    }
    // A different particle count already proves the runs differ. Positions are compared only when
    // the counts match, which keeps the index valid in both lists.
    bool differs = a.size() != c.size();
    for (std::size_t i = 0; !differs && i < a.size(); ++i)
        differs = !(a[i].position == c[i].position);
    EXPECT_TRUE(differs) << "another seed gave the same particles";
}

TEST_F(ParticleTest, MissingOrBadFilesGiveNullAndOneErrorLine) {
    TempDir dir;
    auto plist = [](const std::string& body) {
        return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
    };
    // Holds just the two required keys, so that a case built on it can fail only through what it
    // adds.
    const std::string base = "<key>totalParticles</key><integer>5</integer><key>life</key><real>1</real>";
    struct Case {
        const char* name;
        std::string text; // empty: the file does not exist
        const char* expected;
    } cases[] = {
        {"missing.plist", "", "not found"},
        {"empty.plist", " ", "malformed XML"},
        {"notxml.plist", "<plist><dict><key>life</key>", "malformed XML"},
        {"nodict.plist", "<?xml version=\"1.0\"?><plist><array/></plist>", "no <plist><dict>"},
        {"unknown.plist", plist(base + "<key>lifespan</key><real>2</real>"), "unknown key 'lifespan'"},
        {"twice.plist", plist(base + "<key>life</key><real>2</real>"), "'life' appears twice"},
        {"nototal.plist", plist("<key>life</key><real>1</real>"), "missing key 'totalParticles'"},
        {"nolife.plist", plist("<key>totalParticles</key><integer>5</integer>"), "missing key 'life'"},
        {"kind.plist", plist(base + "<key>speed</key><string>fast</string>"), "'speed' needs a number"},
        {"range.plist", plist("<key>totalParticles</key><integer>20000</integer><key>life</key><real>1</real>"),
         "'totalParticles' needs an integer from 0 to 16384"},
        {"fraction.plist", plist("<key>totalParticles</key><real>2.5</real><key>life</key><real>1</real>"),
         "'totalParticles' needs an integer"},
        {"negative.plist", plist(base + "<key>startSize</key><real>-2</real>"), "'startSize' needs a number >= 0"},
        {"nan.plist", plist(base + "<key>angle</key><real>nan</real>"), "'angle' needs a number"},
        {"colour.plist", plist(base + "<key>startColor</key><array><real>1</real><real>1</real><real>1</real></array>"),
         "'startColor' needs an <array> of 4 numbers"},
        {"colour2.plist",
         plist(base + "<key>endColor</key><array><real>1</real><real>2</real><real>1</real><real>1</real></array>"),
         "'endColor' needs an <array> of 4 numbers from 0 to 1"},
        {"blend.plist", plist(base + "<key>blend</key><string>multiply</string>"), "\"additive\" or \"normal\""},
        {"novalue.plist", plist(base + "<key>angle</key>"), "'angle' has no value"},
        {"frame.plist", plist(base + "<key>spriteFrame</key><string>no_such_frame</string>"),
         "no sprite frame 'no_such_frame'"},
        {"texture.plist", plist(base + "<key>textureFile</key><string>no_such.png</string>"),
         "texture 'no_such.png' cannot be loaded"},
        {"both.plist",
         plist(base + "<key>textureFile</key><string>a.png</string><key>spriteFrame</key><string>b</string>"),
         "not both"},
    };
    for (const Case& c : cases) {
        // Empty text leaves the file uncreated for the missing case; the empty-file case uses a
        // single space so that it is still written.
        if (!c.text.empty()) {
            ASSERT_TRUE(writeText(dir.file(c.name), c.text));
        }
        // A new capture for each case, so that a message from an earlier file cannot satisfy a
        // later check.
        LogCapture log;
        EXPECT_EQ(ParticleSystem::create(dir.file(c.name)), nullptr) << c.name;
        EXPECT_TRUE(log.contains("[particle]") && log.contains(c.expected))
            << c.name << ": " << (log.lines().empty() ? "(nothing logged)" : log.lines().back());
    }
    // The control: the same base is a valid description.
    ASSERT_TRUE(writeText(dir.file("ok.plist"), plist(base)));
    EXPECT_NE(ParticleSystem::create(dir.file("ok.plist")), nullptr);
}

TEST_F(ParticleTest, ShippedEffectsLoadAndBehaveAsSized) {
    seedRandom(1);
    // The block effects: short bursts that spread beyond the 90-point block at scale 2, are
    // over within 0.7 s and then remove themselves.
    for (const char* file : {"particle/break_block.plist", "particle/break_block2.plist"}) {
        ParticleSystem* ps = add(ParticleSystem::create(file), Vec2(320, 500));
        ASSERT_NE(ps, nullptr) << file;
        // The effect removes itself within the loop below, and this reference keeps it readable
        // until the last check.
        RefPtr<ParticleSystem> watch(ps);
        ps->setScale(2);
        EXPECT_TRUE(ps->isAutoRemoveOnFinish()) << file;
        step(6); // 0.1 s
        EXPECT_GE(ps->getParticleCount(), 12) << file;
        float farthest = 0;
        // Starts at 6 because six frames have run already; the 36 further steps end at frame 42,
        // or 0.7 s. Distances are read before each step, so the particles still count in the last
        // frame they are alive.
        for (int frame = 6; frame < 42; ++frame) { // to 0.7 s
            for (int i = 0; i < ps->getParticleCount(); ++i)
                farthest =
                    std::max(farthest, ps->convertToWorldSpace(ps->getParticle(i).position).distance(Vec2(320, 500)));
            step(1);
        }
        // Half of a 90-point block is 45, so 60 from the centre lies clearly outside its sides.
        EXPECT_GT(farthest, 60.f) << file;
        EXPECT_LT(farthest, 250.f) << file;
        EXPECT_EQ(ps->getParticleCount(), 0) << file;
        EXPECT_EQ(ps->getParent(), nullptr) << file;
    }
    RefPtr<ParticleSystem> bright(ParticleSystem::create("particle/break_block2.plist"));
    RefPtr<ParticleSystem> plain(ParticleSystem::create("particle/break_block.plist"));
    EXPECT_EQ(bright->getBlendFunc(), BlendFunc::kAdditive);
    EXPECT_EQ(plain->getBlendFunc(), BlendFunc::kPremultiplied);

    // The background, set up as the main scene does: 20 at scale 3 at the screen centre.
    ParticleSystem* back = ParticleSystem::create("particle/common_back_effect.plist");
    ASSERT_NE(back, nullptr);
    // Replaces the total from the file, so the upper bound of 20 checked below comes from this
    // call.
    back->setTotalParticles(20);
    back->setScale(3);
    add(back, Vec2(320, 568));
    EXPECT_EQ(back->getBlendFunc(), BlendFunc::kAdditive);
    // 1200 frames, or 20 s, so that the effect is judged in its steady state and not while it
    // fills up.
    step(60 * 20);
    EXPECT_TRUE(back->isActive()); // forever
    EXPECT_GE(back->getParticleCount(), 12);
    EXPECT_LE(back->getParticleCount(), 20);
    int onScreen = 0;
    for (int i = 0; i < back->getParticleCount(); ++i) {
        Vec2 w = back->convertToWorldSpace(back->getParticle(i).position);
        if (w.x >= 0 && w.x <= 640 && w.y >= 0 && w.y <= 1136) ++onScreen;
        // Sizes are in node points, so the scale of 3 is applied by hand to get the size on
        // screen.
        EXPECT_LT(back->getParticle(i).size * 3, 200.f); // dots, not blobs
    }
    // Integer arithmetic rounds the three quarters down: 13 particles need 39 / 4 = 9 on screen.
    EXPECT_GE(onScreen, back->getParticleCount() * 3 / 4);
}

class ParticleDrawTest : public RenderTest {
protected:
    void TearDown() override {
        // Drawing tests seed the global generator too, and this fixture does not share the
        // teardown of the one above.
        unseedRandom();
        RenderTest::TearDown();
    }
};

TEST_F(ParticleDrawTest, AllParticlesDrawInOneDrawCall) {
    seedRandom(3);
    ParticleConfig c = still(60, 0, 10, 0);
    // Centres fall within 22 of (32, 32), from 10 to 54. With a half size of 1.5 no particle
    // reaches beyond 8.5 to 55.5, so the corner pixels checked below stay black.
    c.sourcePositionVariance = Vec2(22, 22);
    c.startSize = 3;
    c.startColor = c.endColor = Color4F(1, 0, 0, 1);
    ParticleSystem* ps = ParticleSystem::createWithConfig(c);
    ASSERT_NE(ps, nullptr);
    Node* root = Node::create();
    ps->setPosition(32, 32);
    root->addChild(ps);
    // No running scene drives this node, so the burst is triggered by hand; the tiny step leaves
    // the particles practically unaged.
    ps->update(0.001f);
    ASSERT_EQ(ps->getParticleCount(), 60);

    Pixels p = render(root);
    EXPECT_EQ(renderer().getDrawCalls(), 1u);
    for (int i = 0; i < ps->getParticleCount(); ++i) {
        Vec2 w = ps->convertToWorldSpace(ps->getParticle(i).position);
        // floor picks the pixel that contains the particle's centre, which a 3-point square
        // covers.
        EXPECT_PIXEL(p, int(std::floor(w.x)), int(std::floor(w.y)), Color4B(255, 0, 0, 255));
    }
    EXPECT_PIXEL(p, 2, 2, Color4B(0, 0, 0, 255));
    EXPECT_PIXEL(p, 61, 61, Color4B(0, 0, 0, 255));

    // Node opacity multiplies in (one particle left, so that none overlaps it).
    ps->setTotalParticles(1);
    ps->setOpacity(128);
    p = render(root);
    Vec2 w = ps->convertToWorldSpace(ps->getParticle(0).position);
    EXPECT_PIXEL(p, int(std::floor(w.x)), int(std::floor(w.y)), Color4B(128, 0, 0, 255));
}

TEST_F(ParticleDrawTest, AdditiveParticlesAddUpAndNormalOnesCover) {
    for (bool additive : {true, false}) {
        // Two particles without position variance or speed land on exactly the same spot, so the
        // blend mode alone decides the centre colour.
        ParticleConfig c = still(2, 0, 10, 0);
        c.spriteFrame = "circle_gg";
        c.spriteFrameAtlas = "image/game_img.plist";
        c.additive = additive;
        c.startSize = 32;
        c.startColor = c.endColor = Color4F(0.4f, 0.4f, 0.4f, 1);
        ParticleSystem* ps = ParticleSystem::createWithConfig(c);
        ASSERT_NE(ps, nullptr);
        Node* root = Node::create();
        ps->setPosition(32, 32);
        root->addChild(ps);
        ps->update(0.001f);
        Pixels p = render(root);
        EXPECT_EQ(renderer().getDrawCalls(), 1u);
        // Two particles on the same spot: light adds up, a normal blend shows the top one.
        const std::uint8_t v = additive ? 204 : 102;
        EXPECT_PIXEL(p, 32, 32, Color4B(v, v, v, 255)) << (additive ? "additive" : "normal");
        // The soft disc fades out towards its rim (the 32-point particle spans 16..48).
        EXPECT_LT(p.at(32, 47).r, p.at(32, 40).r);
        // Two pixels past the particle's edge at 48, where nothing may be drawn.
        EXPECT_PIXEL(p, 32, 50, Color4B(0, 0, 0, 255));
    }
}

TEST_F(ParticleDrawTest, AShippedEffectDrawsItsTexturedParticlesInOneCall) {
    seedRandom(5);
    ParticleSystem* ps = ParticleSystem::create("particle/break_block.plist");
    ASSERT_NE(ps, nullptr);
    Node* root = Node::create();
    ps->setPosition(32, 32);
    root->addChild(ps);
    // A single frame is enough for the burst to appear and keeps the particles close to the
    // emitter, inside the 64 x 64 picture.
    ps->update(1.f / 60);
    ASSERT_GT(ps->getParticleCount(), 10);
    Pixels p = render(root);
    EXPECT_EQ(renderer().getDrawCalls(), 1u);
    // Counts pixels instead of probing fixed ones, because the positions depend on the seed.
    // Without overlap, 18 squares of 7 x 7 would cover about 880 pixels, so the limit of 150
    // leaves ample room.
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (p.at(x, y).r > 128) ++lit;
    // 18 squares of about 7 points: some overlap, but well over a few pixels are lit.
    EXPECT_GT(lit, 150);
}

} // namespace
} // namespace qx::test
