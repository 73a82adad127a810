// The built-in player against a real play field (renderer off, seeded): it starts a game from
// the main menu, plays whole turns through queued touches, counts them, ends the engine at the
// limit and writes a summary that repeats exactly for the same seed.
#include "engine/physics/PhysicsBody.h"
#include "game/spBlockCircle.h"
#include "game/spBlockMoreBall.h"
#include "platform/desktop/AutoPlayer.h"
#include "tests/game/GameFieldFixture.h"
#include <string>
#include <utility>
#include <vector>

using qx::desktop::AutoPlayer;

namespace {

class AutoPlayerTest : public GameFieldTest {
protected:
    // Runs a player with a turn limit until it ends the engine; returns its summary.
    std::string playTurns(std::uint64_t turns, int maxFrames = 60 * 60 * 20) {
        AutoPlayer player(AutoPlayer::Options{true, turns});
        player.start();
        const bool ended = runUntil([] { return qx::Engine::getInstance()->isEnded(); }, maxFrames);
        EXPECT_TRUE(ended) << "the player ends the engine at its limit";
        EXPECT_TRUE(player.isFinished());
        return player.summaryLine();
    }
    // The members of a one-level JSON object line, in order ("key", raw value); empty when the
    // line is not such an object.
    static std::vector<std::pair<std::string, std::string>> members(const std::string& line) {
        std::vector<std::pair<std::string, std::string>> out;
        if (line.size() < 2 || line.front() != '{' || line.back() != '}') return {};
        std::size_t i = 1;
        while (i < line.size() - 1) {
            if (line[i] != '"') return {};
            const std::size_t keyEnd = line.find('"', i + 1);
            if (keyEnd == std::string::npos || keyEnd + 1 >= line.size() || line[keyEnd + 1] != ':') return {};
            std::size_t valueEnd = line.find(',', keyEnd + 2);
            if (valueEnd == std::string::npos) valueEnd = line.size() - 1;
            out.emplace_back(line.substr(i + 1, keyEnd - i - 1), line.substr(keyEnd + 2, valueEnd - keyEnd - 2));
            i = valueEnd + 1;
        }
        return out;
    }
    static std::string withoutSeconds(const std::string& line) {
        std::string out;
        for (const auto& [key, raw] : members(line))
            out += key + "=" + (key == "seconds" ? "_" : raw) + ";";
        return out;
    }
    static long long value(const std::string& line, const std::string& key) {
        for (const auto& [k, raw] : members(line))
            if (k == key) return std::stoll(raw);
        return -1;
    }
};

TEST_F(AutoPlayerTest, StartsAGameFromTheMenuAndPlaysTheTurnsItWasAskedFor) {
    runMainScene();
    ASSERT_EQ(gm()->getCurScene(), SCENE_MAIN);
    const std::string line = playTurns(12);
    ASSERT_NE(field(), nullptr) << "the game was started through the menu's touch";
    const auto m = members(line);
    const std::vector<std::string> keys = {"turns",    "step",    "score",  "best",    "balls",  "perfect", "jewels",
                                           "gameover", "resumed", "frames", "seconds", "speed",  "games",   "longest",
                                           "slow",     "escaped", "inside", "offrow",  "dropped"};
    ASSERT_EQ(m.size(), keys.size()) << line;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(m[i].first, keys[i]) << line;
        const std::string& raw = m[i].second;
        if (keys[i] == "gameover")
            EXPECT_TRUE(raw == "true" || raw == "false") << raw;
        else if (keys[i] == "resumed")
            EXPECT_EQ(raw, "false") << "no save file yet";
        else
            EXPECT_EQ(raw.find_first_not_of("0123456789."), std::string::npos) << keys[i] << ": " << raw;
    }
    EXPECT_EQ(value(line, "games"), 1);
    EXPECT_EQ(value(line, "slow"), 0) << "no turn of twelve runs for two minutes";
    const long long turns = value(line, "turns");
    if (field()->isGameOver())
        EXPECT_LE(turns, 12);
    else
        EXPECT_EQ(turns, 12);
    // Two rows before the first turn, one more per turn.
    EXPECT_EQ(value(line, "step"), turns + 2);
    EXPECT_EQ(std::uint64_t(value(line, "score")), field()->getGameRecord().score);
    EXPECT_GT(value(line, "score"), 0) << "twelve aimed turns hit something";
}

TEST_F(AutoPlayerTest, TheSameSeedPlaysTheSameGame) {
    runMainScene();
    const std::string first = playTurns(15);
    TearDown();
    SetUp();
    runMainScene();
    const std::string second = playTurns(15);
    EXPECT_EQ(withoutSeconds(first), withoutSeconds(second));
}

TEST_F(AutoPlayerTest, RandomAimRepeatsForItsSeed) {
    auto play = [this](std::uint64_t seed) {
        runMainScene();
        std::string line;
        {
            AutoPlayer player(AutoPlayer::Options{true, 4, true, seed});
            player.start();
            EXPECT_TRUE(runUntil([] { return qx::Engine::getInstance()->isEnded(); }, 60 * 60 * 10));
            line = withoutSeconds(player.summaryLine());
        }
        TearDown();
        SetUp();
        return line;
    };
    const std::string first = play(11);
    EXPECT_EQ(play(11), first);
    EXPECT_NE(play(12), first) << "another seed aims elsewhere";
}

// The game over screen leaves for the main menu at a tap, and the main menu starts a new game:
// each game below is lost at its first turn (a strong block just under the line rises past it).
TEST_F(AutoPlayerTest, WithoutALimitItPlaysGameAfterGame) {
    runMainScene();
    AutoPlayer player(AutoPlayer::Options{true, std::nullopt});
    player.start();
    // Found by its tag: a new field may be built where the old one was freed.
    constexpr int kDoomTag = 4242;
    const bool played = runUntil(
        [&] {
            gameLayer* f = field();
            if (f && f->isAiming() && !f->getBlockContainer()->getChildByTag(kDoomTag)) {
                f->getBlockContainer()->addChild(
                    spBlockCircle::create(qx::Vec2(80, f->getGameOverLine() - 5), 500, -1, -1, 0), 100, kDoomTag);
            }
            return player.gamesPlayed() >= 5;
        },
        60 * 60 * 5);
    EXPECT_TRUE(played) << "games: " << player.gamesPlayed() << ", turns: " << player.turnsPlayed();
    EXPECT_FALSE(qx::Engine::getInstance()->isEnded());
    EXPECT_FALSE(player.isFinished());
}

// The figures of the summary come from what the field shows: a ball outside the walls counts
// once however long it stays there, a frame with a ball centre in a block counts, a block off
// its target counts while balls fly, and a turn still running counts with its time so far.
TEST_F(AutoPlayerTest, TheWatchCountsWhatMustNotHappen) {
    startNewGame();
    for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
        b->removeFromParent();
    spBlockCircle* block = spBlockCircle::create(qx::Vec2(320, 500), 1000, -1, -1, 0);
    field()->getBlockContainer()->addChild(block, 100);
    block->setPosition(320, 530);
    qx::desktop::PlayWatch watch;
    watch.turnBegan(0);
    watch.look(field(), 0);
    EXPECT_EQ(watch.largestOffRow(), 0.f) << "no ball in flight";
    struct Case {
        qx::Vec2 at;
        bool inside, outside;
    } cases[] = {{{320, 535}, true, false}, {{320, 700}, false, false}, {{-30, 700}, false, true}};
    for (const Case& c : cases) {
        spBall* ball = spBall::create(-1, true);
        ball->setPosition(c.at);
        field()->addChild(ball, 1200);
        ball->makePhysicsBody();
        // Where it is put it stays: no gravity, nothing it meets or hits.
        ball->getPhysicsBody()->setGravityEnable(false);
        ball->getPhysicsBody()->setCollisionBitmask(0);
        ball->getPhysicsBody()->setContactTestBitmask(0);
        step(1);
        ball->setPosition(c.at);
        ball->getPhysicsBody()->setVelocity(qx::Vec2::zero());
        step(1);
        ball->unscheduleUpdate();
        ball->setPosition(c.at);
        step(1);
        const auto inside = watch.insideFrames();
        const auto escaped = watch.escapedBalls();
        watch.look(field(), 1);
        watch.look(field(), 2);
        EXPECT_EQ(watch.insideFrames() - inside, c.inside ? 2u : 0u) << c.at.x << "," << c.at.y;
        EXPECT_EQ(watch.escapedBalls() - escaped, c.outside ? 1u : 0u) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(watch.largestOffRow(), 30.f, 0.01f);
        spBall::_ballList.clear(); // its removal must not end the turn
        ball->removeFromParent();
    }
    EXPECT_EQ(watch.slowTurns(100), 0u);
    EXPECT_EQ(watch.slowTurns(121), 1u) << "a turn that has not ended yet";
    EXPECT_NEAR(watch.longestTurnSeconds(121), 121, 1e-9);
    watch.turnEnded(130);
    EXPECT_EQ(watch.turnsTimed(), 1u);
    EXPECT_EQ(watch.slowTurns(500), 1u);
}

TEST_F(AutoPlayerTest, WithoutALimitItOnlyCountsAndNeverEnds) {
    startNewGame();
    AutoPlayer watcher(AutoPlayer::Options{false, std::nullopt});
    watcher.start();
    const qx::Vec2 L = field()->getLaunchPoint();
    ASSERT_TRUE(playTurn(L + qx::Vec2(0, -300)));
    ASSERT_TRUE(playTurn(L + qx::Vec2(100, -300)));
    step(2);
    EXPECT_EQ(watcher.turnsPlayed(), 2u) << "a person's turns are counted";
    EXPECT_FALSE(qx::Engine::getInstance()->isEnded());
}

// At the game-over screen the player taps beside the buttons and plays on from the menu;
// asked to stop there, it leaves the screen as it is (a script takes over).
TEST_F(AutoPlayerTest, AtTheGameOverScreenItGoesOnOrStopsWhenAsked) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "go on");
        startNewGame();
        AutoPlayer player(AutoPlayer::Options{true, std::nullopt, false, 0, stop});
        player.start();
        gm()->changeScene(SCENE_GAMEOVER, false);
        step(3 * 60);
        EXPECT_EQ(player.isStopped(), stop);
        EXPECT_EQ(gm()->getCurScene(), stop ? SCENE_GAMEOVER : SCENE_GAME) << "a new game from the menu";
        EXPECT_FALSE(qx::Engine::getInstance()->isEnded());
        TearDown();
        SetUp();
    }
}

// The rule: a dropped bomb at the top first, a more ball while the field is calm, then the
// most dangerous numbered block (highest on the field), the bigger number, the hit nearest its
// top; other items only when no numbered block can be reached; ties nearest straight down.
TEST_F(AutoPlayerTest, TheOrderOfTheAimingRule) {
    using P = AutoPlayer::Prediction;
    auto make = [](float angle, int kind, int number, float y, float offset = 0, bool atTop = false,
                   bool calm = false) {
        P p;
        p.angleDegrees = angle;
        p.kind = kind;
        p.number = number;
        p.blockY = y;
        p.hitOffset = offset;
        p.atTop = atTop;
        p.calm = calm;
        return p;
    };
    const P high = make(100, spBlockBase::TYPE_CIRCLE, 1, 800);
    const P low = make(180, spBlockBase::TYPE_CIRCLE, 9, 500);
    const P lowBig = make(200, spBlockBase::TYPE_BOX, 12, 502);
    const P topBomb = make(120, spBlockBase::TYPE_BOMB, 1, 900, 0, true);
    const P lowBomb = make(120, spBlockBase::TYPE_BOMB, 1, 300, 0, false);
    const P calmBall = make(130, spBlockBase::TYPE_MORE_BALL, 1, 400, 0, false, true);
    const P busyBall = make(130, spBlockBase::TYPE_MORE_BALL, 1, 400, 0, false, false);
    const P diamond = make(180, spBlockBase::TYPE_DIAMOND, 3, 900);
    const P none = make(180, 0, 0, 0);
    const P noneSide = make(120, 0, 0, 0);
    EXPECT_TRUE(AutoPlayer::better(topBomb, high)) << "a dropped bomb clears the dangerous rows";
    EXPECT_FALSE(AutoPlayer::better(lowBomb, low)) << "a bomb below the top row is left to rise";
    EXPECT_TRUE(AutoPlayer::better(calmBall, high)) << "one more ball while there is time";
    EXPECT_FALSE(AutoPlayer::better(busyBall, low)) << "not when the top row is near the danger row";
    EXPECT_TRUE(AutoPlayer::better(high, low)) << "the higher block";
    EXPECT_TRUE(AutoPlayer::better(lowBig, low)) << "same row: the bigger number";
    const P offCentre = make(196, spBlockBase::TYPE_BOX, 12, 502, 30);
    EXPECT_TRUE(AutoPlayer::better(lowBig, offCentre)) << "same block: the hit nearest its top";
    EXPECT_TRUE(AutoPlayer::better(low, busyBall)) << "a numbered block beats the other items";
    EXPECT_TRUE(AutoPlayer::better(busyBall, diamond));
    EXPECT_TRUE(AutoPlayer::better(diamond, none));
    EXPECT_TRUE(AutoPlayer::better(none, noneSide)) << "nothing to hit: straight down";
    EXPECT_FALSE(AutoPlayer::better(low, low));
}

TEST_F(AutoPlayerTest, PredictsTheFirstBlockOfAFlightAndAimsAtIt) {
    startNewGame();
    // Clear the field and stand two blocks in it: a strong one low in the middle, a weak one
    // higher on the right (the more dangerous).
    for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
        b->removeFromParent();
    const qx::Vec2 L = field()->getLaunchPoint();
    spBlockCircle* low = spBlockCircle::create(qx::Vec2(L.x, 400), 20, -1, -1, 0);
    spBlockCircle* high = spBlockCircle::create(qx::Vec2(L.x + 200, 700), 2, -1, -1, 0);
    field()->getBlockContainer()->addChild(low, 100);
    field()->getBlockContainer()->addChild(high, 100);
    step(2); // the bodies are placed at their nodes

    const AutoPlayer::Prediction down = AutoPlayer::predict(*field(), 176);
    EXPECT_EQ(down.kind, spBlockBase::TYPE_CIRCLE);
    EXPECT_EQ(down.number, 20);
    EXPECT_NEAR(down.blockY, 400, 1);
    EXPECT_LT(down.hitPoint.distance(qx::Vec2(L.x, 400)), 50 + 23 + 15) << "touching the circle";

    const float chosen = AutoPlayer::chooseAngle(*field());
    const AutoPlayer::Prediction best = AutoPlayer::predict(*field(), chosen);
    EXPECT_EQ(best.number, 2) << "the higher block at " << chosen << " degrees";
    EXPECT_GT(chosen, 90.f);
    EXPECT_LT(chosen, 180.f) << "to the right of straight down";

    // The aim point lies below the launch point, on the bearing.
    for (float a : AutoPlayer::candidateAngles()) {
        const qx::Vec2 aim = AutoPlayer::aimPointFor(*field(), a);
        EXPECT_LT(aim.y, L.y);
        EXPECT_NEAR(gameLayer::guideAngle(L, aim), a, 0.01f);
    }
}

} // namespace
