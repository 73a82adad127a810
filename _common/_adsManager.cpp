#include "_common/_adsManager.h"
#include <chrono>

namespace {
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

_adsManager* _adsManager::getInstance() {
    static _adsManager* instance = new _adsManager();
    return instance;
}

bool _adsManager::isAvaivableShowVideo(double minSeconds) {
    ++_videoChecks;
    if (_videoShowing) return false;
    if (_lastVideoEndSeconds > 0 && nowSeconds() - _lastVideoEndSeconds < minSeconds) return false;
    return _videoSource && _videoSource->isVideoReady();
}

bool _adsManager::showVideoAds(std::function<void()> done) {
    if (!isAvaivableShowVideo(0)) return false;
    _rewarded = false;
    _videoShowing = true;
    const bool started = _videoSource->showVideo([this, done = std::move(done)](bool rewarded) {
        _lastVideoEndSeconds = nowSeconds();
        _videoShowing = false;
        _rewarded = rewarded;
        if (done) done();
    });
    if (!started) _videoShowing = false;
    return started;
}
