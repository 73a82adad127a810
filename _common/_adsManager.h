#pragma once
// Video and interstitial ads with their pacing. No ad network is connected yet, so no ad
// is ever available (no video can be shown, none was rewarded); requests are counted for tests.
#include <array>
#include <functional>

class _adsManager {
public:
    static _adsManager* getInstance();
    void connectVideoAds() { _videoConnected = true; }
    // Whether an interstitial was shown: never without an ad network.
    bool showFullAds(std::function<void()> done, bool counted, bool force) {
        ++_fullAdsRequests;
        _lastCounted = counted;
        return false;
    }
    // Whether a rewarded video can be shown now, at least minSeconds after the last one ended.
    bool isAvaivableShowVideo(double minSeconds) {
        ++_videoChecks;
        return false;
    }
    // Shows a rewarded video; done runs when it has ended. False when none was shown.
    bool showVideoAds(std::function<void()> done) { return false; }
    // Whether the player earned the reward of the video shown last.
    bool isRewarded() const { return false; }
    int videoChecks() const { return _videoChecks; }
    // The video-ad networks in order of preference (network ids; 0 none), from the server's
    // video-ad order.
    void setVideoAdsPriority(const std::array<int, 3>& order) { _videoPriority = order; }
    const std::array<int, 3>& getVideoAdsPriority() const { return _videoPriority; }
    int fullAdsRequests() const { return _fullAdsRequests; }
    bool lastRequestCounted() const { return _lastCounted; }
    bool isVideoConnected() const { return _videoConnected; }
    void resetRecord() {
        _fullAdsRequests = 0;
        _lastCounted = false;
        _videoChecks = 0;
    }

private:
    int _fullAdsRequests = 0, _videoChecks = 0;
    bool _lastCounted = false, _videoConnected = false;
    std::array<int, 3> _videoPriority{4, 3, 0};
};
