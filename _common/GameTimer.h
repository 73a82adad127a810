#pragma once
// A pausable game clock: game seconds advance with the wall clock times the speed factor
// (1 or 10) and stand still while paused. Pauses nest. Main thread only.
#include "_common/Singleton.h"
#include <cstdint>
#include <functional>

class GameTimer : public Singleton<GameTimer> {
public:
    // The game time, brought up to date unless paused.
    double getCurTime();
    // Game time minus since.
    double getDuration(double since) { return getCurTime() - since; }
    void pause();
    // Undoes one pause; the last one restarts the clock without counting the paused span.
    void resume();
    // Ends every pause at once.
    void resumeForce();
    // Toggles the speed factor between 1 and 10.
    void changeSpeed();
    std::int32_t getSpeed() const { return _speed; }
    std::int32_t getPauseDepth() const { return _pauseDepth; }

    // The wall clock (seconds); tests substitute their own. Resets the last reading.
    void setClock(std::function<double()> clock);

private:
    friend class Singleton<GameTimer>;
    GameTimer();
    std::function<double()> _clock;
    double _gameTime = 0;
    double _lastReading = 0;
    std::int32_t _pauseDepth = 0;
    std::int32_t _speed = 1;
};
