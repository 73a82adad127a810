#pragma once
// The common game server client. No server is configured yet: a run report completes at once,
// as it does offline, and this run never counts as synchronised.
#include "_common/Singleton.h"
#include "_common/appCustomizeInfo.h"
#include <functional>
#include <string>

class pelrikCommonSvrMgr : public Singleton<pelrikCommonSvrMgr> {
public:
    // The game's start-up hooks (init, then ready, which applies the loaded language), then
    // done gets (success, error code); all before this returns.
    void sendRunInfo(std::function<void(bool, int)> done) {
        appHooks().init();
        appHooks().ready();
        if (done) done(false, -1);
    }
    // Whether the server answered in this run (its versions are then known).
    bool isSyncedThisRun() const { return false; }
    std::string getAppCurrentVersion() const { return "0.0.0"; }
    std::string getAppMinimumVersion() const { return "0.0.0"; }

private:
    friend class Singleton<pelrikCommonSvrMgr>;
    pelrikCommonSvrMgr() = default;
};
