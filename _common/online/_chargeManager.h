#pragma once
// Timed free charges: while the game holds fewer charged items than the application
// record's maximum M, one more arrives every S seconds (the record's seconds per charge),
// counted from the user record's charge start time T. The items are the game's
// (appCustomizeInfo: getChargeItemValue, addChargedItemOnTime, showChargeRemainSecs).
// Main thread; driven by the engine's scheduler while running.
#include "engine/base/Ref.h"

class _appInfoData;
class _userInfoData;

class _chargeManager : public qx::Ref {
public:
    // The records it reads and writes; they outlive it (members of the same server manager).
    _chargeManager(_appInfoData& app, _userInfoData& user) : _app(app), _user(user) {}
    ~_chargeManager() override;

    // Below the maximum with S > 0: startTimer() and true; otherwise stopTimer() and false.
    bool startAndStopTimer();
    void startTimer();
    void stopTimer();
    void resetChargeStart();
    void resetChargeStartTick();
    void setChargeStartNow();
    void addChargedItemOnTime();
    // Seconds until the maximum is reached; 0 while nothing is shown or T is 0.
    int getChargeMaxRemainSecs() const;
    void onSchedule(float dt);

    bool isRunning() const { return _running; }
    int lastShownSecs() const { return _lastShown; }

private:
    _appInfoData& _app;
    _userInfoData& _user;
    int _lastShown = -1;
    bool _running = false;
};
