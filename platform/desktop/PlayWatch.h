#pragma once
// What the built-in player's summary adds about the health of play, from a look at the field
// once per frame (before the frame's actions and physics, so balls and blocks stand where the
// last physics step left them):
//   turns       turns timed, from the release to the next aiming phase or the game's end
//   longest     the longest of them in game seconds (frame time)
//   slow        turns longer than kSlowTurnSeconds
//   escaped     balls whose centre was seen outside the walls (left of x 0, right of the
//               right wall, above the top), each counted once
//   inside      frames in which some ball's centre lay inside a block's shape
//   offrow      the largest distance (points) of a listed block from its target position
//               while balls were in flight
//   dropped     balls the field let fall through everything after they made no progress
// Balls the field dropped are left out of escaped and inside (falling through is what they
// do). Main thread only.
#include "engine/base/Types.h"
#include <cstdint>
#include <unordered_set>

class gameLayer;
class spBall;

namespace qx::desktop {

class PlayWatch {
public:
    static constexpr double kSlowTurnSeconds = 120.0;

    // One frame's look at field (null: no play field). nowSeconds: the engine's total time.
    void look(const gameLayer* field, double nowSeconds);
    // A turn began (the volley was released) or ended (aiming again, or the game is over).
    void turnBegan(double nowSeconds);
    void turnEnded(double nowSeconds);
    // The field of a turn went away before the turn ended: it is not timed.
    void turnDropped() { _turnStart = -1; }

    // The figures at nowSeconds: a turn still running counts with the time it has run so far
    // (a turn that never ends shows up as slow however the run is stopped).
    std::uint64_t turnsTimed() const { return _turnsTimed; }
    double longestTurnSeconds(double nowSeconds) const;
    std::uint64_t slowTurns(double nowSeconds) const;
    std::uint64_t escapedBalls() const { return _escaped; }
    std::uint64_t insideFrames() const { return _insideFrames; }
    float largestOffRow() const { return _largestOffRow; }
    std::uint64_t droppedBalls() const { return _dropped; }

private:
    double _turnStart = -1;
    std::uint64_t _turnsTimed = 0;
    double _longestTurn = 0;
    std::uint64_t _slowTurns = 0;
    std::uint64_t _escaped = 0;
    std::uint64_t _insideFrames = 0;
    float _largestOffRow = 0;
    std::uint64_t _dropped = 0;
    // Balls seen outside, and seen dropped, in the last frame: each counts once however long
    // it stays so.
    std::unordered_set<const spBall*> _outside, _droppedSeen;
};

} // namespace qx::desktop
