/*
 * Runs one rewarded video at a time: the source's end report clears the showing flag, keeps the
 * reward and starts the gap that availability checks measure.
 */
#include "_common/_adsManager.h"
#include <chrono>

_adsManager* _adsManager::getInstance() {
    static _adsManager* instance = new _adsManager();
    return instance;
}

double _adsManager::nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool _adsManager::isAvaivableShowVideo(double minSeconds) {
    ++_videoChecks;
    if (!_videoSource || _showingVideo) return false;
    // With minSeconds 30 and an end at 100, 120 is refused and 130 passes.
    if (_lastVideoEndSeconds >= 0 && nowSeconds() - _lastVideoEndSeconds < minSeconds) return false;
    return _videoSource->isReady();
}

bool _adsManager::showVideoAds(std::function<void()> done) {
    // Zero enforces no gap, so a caller wanting one checks with its own minSeconds first.
    if (!isAvaivableShowVideo(0)) return false;
    _rewarded = false;
    // Set before show, or an end report arriving inside that call would be dropped as a second
    // one.
    _showingVideo = true;
    // The source outlives the show even when another one is installed meanwhile.
    std::shared_ptr<VideoSource> source = _videoSource;
    const bool started = source->show([this, done = std::move(done)](bool rewarded) {
        if (!_showingVideo) return; // a second end report
        _showingVideo = false;
        _rewarded = rewarded;
        _lastVideoEndSeconds = nowSeconds();
        if (done) done();
    });
    if (!started) {
        _showingVideo = false;
        return false;
    }
    ++_videoShows;
    return true;
}
