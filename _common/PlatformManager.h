#pragma once
// Device facts and host actions. For now only what the start-up needs; the host bridge
// (calls into the host app, with their fallbacks) comes with the paths and bridge work.
#include "_common/Singleton.h"
#include "engine/base/Types.h"
#include <functional>
#include <string>

class PlatformManager : public Singleton<PlatformManager> {
public:
    // Fits the engine's view: the design keeps design.width (or the screen's aspect when the
    // screen is wider than the design) and follows the screen's aspect up to maximum; the whole
    // design area is visible (show-all).
    void initGLViewSizDynamic(const qx::Size& design, const qx::Size& maximum);
    // The result of the last initGLViewSizDynamic.
    const qx::Size& getDesignResolution() const { return _design; }

    // An incoming call is reported to the game like a move to the background.
    void setTelCallingEvent(std::function<void()> callback) { _telCallingEvent = std::move(callback); }
    void fireTelCallingEvent() { if (_telCallingEvent) _telCallingEvent(); }

    std::string getAppVersion() const;
    bool isNetworkAvailable() const { return _networkAvailable; }
    void setNetworkAvailable(bool available) { _networkAvailable = available; }
    // Opens the app's store page; the desktop has none yet.
    void sendAppUpdate() {}

private:
    friend class Singleton<PlatformManager>;
    PlatformManager() = default;
    qx::Size _design{640, 960};
    std::function<void()> _telCallingEvent;
    bool _networkAvailable = false;
};
