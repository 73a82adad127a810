#pragma once
// Video and interstitial ads with their pacing. No ad network is connected yet, so no ad
// is ever available; requests are counted for tests.
//
// Rewarded videos come from a video source (the ad networks plug one in): until one is set,
// isAvaivableShowVideo answers "no video available" and showVideoAds starts nothing, so no
// reward is ever given without a video watched to the end.
#include <array>
#include <functional>

class _adsManager {
public:
    // What plays rewarded videos (the networks' side). Main thread only.
    class VideoSource {
    public:
        virtual ~VideoSource() = default;
        virtual bool isVideoReady() = 0;
        // Starts a video; false when none could start. finished(rewarded) comes once, on the
        // main thread, when the video has ended (rewarded: it was watched to the end).
        virtual bool showVideo(std::function<void(bool rewarded)> finished) = 0;
    };

    static _adsManager* getInstance();
    void connectVideoAds() { _videoConnected = true; }
    // Whether an interstitial was shown: never without an ad network.
    bool showFullAds(std::function<void()> done, bool counted, bool force) {
        ++_fullAdsRequests;
        _lastCounted = counted;
        return false;
    }
    int fullAdsRequests() const { return _fullAdsRequests; }
    bool lastRequestCounted() const { return _lastCounted; }
    bool isVideoConnected() const { return _videoConnected; }

    // Not owned; null (the default) for none. The source must outlive its use here.
    void setVideoSource(VideoSource* source) { _videoSource = source; }
    // Whether a rewarded video can be shown now: at least minSeconds since the last one
    // ended, and a source with a video ready.
    bool isAvaivableShowVideo(double minSeconds);
    // Shows a rewarded video; false when none is available or it did not start. done runs
    // once when it has ended; isRewarded() then tells whether the reward was earned.
    bool showVideoAds(std::function<void()> done);
    // The reward flag: cleared when a video starts, set when it was watched to the end.
    bool isRewarded() const { return _rewarded; }
    bool isVideoShowing() const { return _videoShowing; }
    int videoChecks() const { return _videoChecks; }
    // The video-ad networks in order of preference (network ids; 0 none), from the server's
    // video-ad order.
    void setVideoAdsPriority(const std::array<int, 3>& order) { _videoPriority = order; }
    const std::array<int, 3>& getVideoAdsPriority() const { return _videoPriority; }

    void resetRecord() {
        _fullAdsRequests = 0;
        _lastCounted = false;
        _videoChecks = 0;
        _videoSource = nullptr;
        _rewarded = _videoShowing = false;
        _lastVideoEndSeconds = 0;
    }

private:
    int _fullAdsRequests = 0, _videoChecks = 0;
    bool _lastCounted = false, _videoConnected = false;
    std::array<int, 3> _videoPriority{4, 3, 0};
    VideoSource* _videoSource = nullptr;
    bool _rewarded = false, _videoShowing = false;
    double _lastVideoEndSeconds = 0; // on the steady clock; 0: none yet
};
