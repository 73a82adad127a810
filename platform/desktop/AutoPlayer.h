#pragma once
// The built-in player of `quillix --autoplay`, and the turn counter of `--turns N`.
//
// Once per frame (a per-frame update on the engine's scheduler) it looks at the screen and
// acts through the same queued touches a person makes (window coordinates):
//   main menu         taps the play button
//   aiming            when a numbered block stands in the danger row and a bomb chance is
//                     left, taps the bomb-chance button first; then tries the candidate angles
//                     (96..264 degrees in steps of 4, clockwise from straight up) and aims with
//                     the chosen one: touch down below the launch point, drag, release
//   game over         without a turn limit, taps beside the buttons to go on (the screen
//                     leaves for the main menu, where the next tap starts a new game): game
//                     after game; with stopAtGameOver it stops acting for good at the first
//                     game-over screen (it only counts) and leaves it to a person or a script
// The aiming rule: for every candidate the ball's flight is predicted (gravity, bounces off
// the walls) up to the first block it would touch, and the best first block wins:
//   1. a bomb item at the top row of blocks (a dropped bomb clears the dangerous rows);
//   2. a more-ball item while the top row is more than two rows below the danger row;
//   3. a numbered block: the highest on the field (nearest the game-over line), then the
//      bigger number, then the hit nearest the block's top (the ball bounces back onto it);
//   4. any other item (more ball, diamond, bomb, in this order);
// ties keep the candidate nearest straight down. With random aim the player takes an angle
// from 91 to 269 degrees at random instead (its own generator, seeded with the run's seed, so
// the game's random source sees the same draws as with any other player).
//
// A turn counts as played from the release until the next aiming phase (or game over). With
// a limit, the player ends the engine after that many turns or at game over, whichever comes
// first, and the summary line is written to stdout once. A limit of 0 ends it at the first
// aiming phase of a play field (a new game after its first rise, a continued game at once),
// so the summary shows the state the game starts or continues with. A play field that
// continues a saved game is played like any other, from its first aiming phase. The player
// draws no numbers from the game's random source, so a seeded run repeats exactly. Every frame
// it also looks at the field for the health figures of the summary (PlayWatch). Main thread
// only.
#include "engine/base/Types.h"
#include "platform/desktop/PlayWatch.h"
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

class gameLayer;

namespace qx::desktop {

class AutoPlayer {
public:
    struct Options {
        bool play = true;                   // false: only count turns (a person plays)
        std::optional<std::uint64_t> turns; // quit after this many turns (0: at the first aiming)
        bool randomAim = false;             // aim at random angles instead of by the rule
        std::uint64_t seed = 0;             // of the random aim
        bool stopAtGameOver = false;        // stop playing at the first game-over screen
    };
    // What a candidate's flight meets first.
    struct Prediction {
        float angleDegrees = 0;
        int kind = 0; // spBlockBase::TTYPE of the first block met, 0 for none
        int number = 0;
        Vec2 hitPoint;       // where the ball's centre touches it (field points)
        float blockY = 0;    // the block's y
        float hitOffset = 0; // |x of the hit - x of the block|: 0 is a hit on its top
        bool atTop = false;  // the block stands at or above the top row of numbered blocks
        bool calm = false;   // the top row is more than two rows below the danger row
    };

    explicit AutoPlayer(Options options);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    // Starts the per-frame look (the engine's scheduler); the wall clock of "seconds" starts.
    void start();
    // One frame's look and action (the scheduled update calls it).
    void update();

    bool isFinished() const { return _finished; }
    // Stopped acting at a game-over screen (stopAtGameOver).
    bool isStopped() const { return _stopped; }
    std::uint64_t turnsPlayed() const { return _turns; }
    // Play fields seen: games started or continued in this run.
    std::uint64_t gamesPlayed() const { return _games; }
    const PlayWatch& getWatch() const { return _watch; }
    // {"turns":…,"step":…,"score":…,"best":…,"balls":…,"perfect":…,"jewels":…,"gameover":…,
    //  "resumed":…,"frames":…,"seconds":…,"speed":…,"games":…,"longest":…,"slow":…,
    //  "escaped":…,"inside":…,"offrow":…,"dropped":…}: the game's state, then the play speed,
    // the games of the run and the figures of PlayWatch (longest in game seconds, offrow in
    // points).
    std::string summaryLine() const;
    // Writes the summary line to stdout, once (later calls do nothing).
    void printSummary();

    // The aiming rule, over the play field as it is now.
    static std::vector<float> candidateAngles();
    static Prediction predict(const gameLayer& field, float angleDegrees);
    // True when a is the better choice than b (see the header comment).
    static bool better(const Prediction& a, const Prediction& b);
    static float chooseAngle(const gameLayer& field);
    // A bomb chance is left and a numbered block stands in the danger row.
    static bool shouldDropBomb(const gameLayer& field);
    // The design point the touch aims at for an angle (below the launch point).
    static Vec2 aimPointFor(const gameLayer& field, float angleDegrees);

private:
    enum class Phase { Watching, Pressed, Dragged, Released };
    void finish();
    void queueTouch(int kind, const Vec2& design);
    float randomAngle();

    Options _options;
    Phase _phase = Phase::Watching;
    Vec2 _aim;
    const gameLayer* _field = nullptr; // the field the counters refer to (never dereferenced unless live)
    std::uint64_t _phasesAtShot = 0;
    std::uint64_t _bombPhase = ~std::uint64_t(0); // the aiming phase a bomb was dropped in
    bool _turnInFlight = false;
    bool _wasAiming = false;
    std::uint64_t _turns = 0;
    std::uint64_t _games = 0;
    int _waitFrames = 0;
    bool _finished = false;
    bool _stopped = false;
    bool _printed = false;
    bool _started = false;
    std::chrono::steady_clock::time_point _startTime;
    PlayWatch _watch;
    std::mt19937_64 _aimRandom;
};

} // namespace qx::desktop
