#include "_common/online/_chargeManager.h"
#include "_common/TimeUtil.h"
#include "_common/appCustomizeInfo.h"
#include "_common/online/_appInfoData.h"
#include "_common/online/_userInfoData.h"
#include "engine/core/Engine.h"
#include "engine/core/Scheduler.h"
#include <algorithm>
#include <cmath>
#include <cstdint>

_chargeManager::~_chargeManager() {
    if (_running) qx::Engine::getInstance()->getScheduler()->unscheduleUpdate(this);
}

bool _chargeManager::startAndStopTimer() {
    if (appHooks().getChargeItemValue() < _app.maxChargedItems && _app.secondsPerCharge != 0) {
        startTimer();
        return true;
    }
    stopTimer();
    return false;
}

void _chargeManager::startTimer() {
    if (!_running) {
        _running = true;
        qx::Engine::getInstance()->getScheduler()->scheduleUpdate(this, 0, false, [this](float dt) { onSchedule(dt); });
    }
    if (_user.chargeStartTime == 0) setChargeStartNow();
    _lastShown = -1;
}

void _chargeManager::stopTimer() {
    if (!_running) return;
    _running = false;
    qx::Engine::getInstance()->getScheduler()->unscheduleUpdate(this);
    resetChargeStartTick();
}

void _chargeManager::resetChargeStartTick() {
    if (_user.chargeStartTime == 0) return;
    _user.chargeStartTime = 0;
    _user.save();
    appHooks().showChargeRemainSecs(-1);
}

void _chargeManager::resetChargeStart() {
    stopTimer();
    resetChargeStartTick();
}

void _chargeManager::setChargeStartNow() {
    _user.chargeStartTime = __getLocalGmtTime();
    _user.save();
}

void _chargeManager::addChargedItemOnTime() {
    _user.chargeStartTime = _user.chargeStartTime + double(_app.secondsPerCharge);
    _user.save();
    appHooks().addChargedItemOnTime();
}

void _chargeManager::onSchedule(float) {
    const double perCharge = double(_app.secondsPerCharge);
    double elapsed = 0;
    // No more than the maximum can arrive at once: a start time far back (a long absence, a
    // game whose count does not rise) must not cost one save per missed charge in a frame.
    std::uint32_t added = 0;
    for (;;) {
        if (appHooks().getChargeItemValue() >= _app.maxChargedItems || perCharge <= 0) {
            stopTimer();
            return;
        }
        elapsed = __getLocalGmtTime() - _user.chargeStartTime;
        if (elapsed < 0) {
            setChargeStartNow();
            elapsed = 0;
        }
        if (elapsed < perCharge) break;
        if (added >= std::max<std::uint32_t>(_app.maxChargedItems, 1)) {
            elapsed = std::fmod(elapsed, perCharge);
            _user.chargeStartTime = __getLocalGmtTime() - elapsed;
            _user.save();
            break;
        }
        addChargedItemOnTime();
        ++added;
    }
    int remaining = int(perCharge - elapsed + 0.999);
    if (remaining < 0) remaining = 0;
    if (remaining != _lastShown) {
        _lastShown = remaining;
        appHooks().showChargeRemainSecs(remaining);
    }
}

int _chargeManager::getChargeMaxRemainSecs() const {
    if (_lastShown < 0 || _user.chargeStartTime == 0) return 0;
    const double s = double(_app.secondsPerCharge);
    double count = double(appHooks().getChargeItemValue());
    double e = __getLocalGmtTime() - _user.chargeStartTime;
    if (e >= s) {
        count += 1;
        e -= s;
    }
    return int((s - e) + s * (double(_app.maxChargedItems) - count - 1));
}
