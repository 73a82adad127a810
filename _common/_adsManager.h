#pragma once
// Video and interstitial ads with their pacing. No ad network is connected yet: no
// interstitial is shown and, until a video source is installed, no rewarded video is
// available (isAvaivableShowVideo false, showVideoAds false, isRewarded false). The screens
// show that state; they never grant a reward themselves. Requests are counted for tests.
#include <array>
#include <functional>
#include <memory>

class _adsManager {
public:
    // Where rewarded videos come from (an ad network's bridge). show plays one and calls
    // ended once, on the main thread, with whether the player earned the reward (watched to
    // the end); false from show means nothing started and ended is never called.
    class VideoSource {
    public:
        virtual ~VideoSource() = default;
        virtual bool isReady() = 0;
        virtual bool show(std::function<void(bool rewarded)> ended) = 0;
    };

    static _adsManager* getInstance();
    void connectVideoAds() { _videoConnected = true; }
    // Whether an interstitial was shown: never without an ad network.
    bool showFullAds(std::function<void()> done, bool counted, bool force) {
        ++_fullAdsRequests;
        _lastCounted = counted;
        return false;
    }
    // Whether a rewarded video can be shown now, at least minSeconds after the last one ended.
    bool isAvaivableShowVideo(double minSeconds);
    // Shows a rewarded video; done runs when it has ended (isRewarded then tells whether it
    // was watched to the end). False when none was shown: done is never called then.
    bool showVideoAds(std::function<void()> done);
    // Whether the player earned the reward of the video shown last (cleared when one starts).
    bool isRewarded() const { return _rewarded; }
    bool isShowingVideo() const { return _showingVideo; }

    // The source of rewarded videos (null: none is available).
    void setVideoSource(std::shared_ptr<VideoSource> source) { _videoSource = std::move(source); }

    int videoChecks() const { return _videoChecks; }
    int videoShows() const { return _videoShows; }
    // The video-ad networks in order of preference (network ids; 0 none), from the server's
    // video-ad order.
    void setVideoAdsPriority(const std::array<int, 3>& order) { _videoPriority = order; }
    const std::array<int, 3>& getVideoAdsPriority() const { return _videoPriority; }
    int fullAdsRequests() const { return _fullAdsRequests; }
    bool lastRequestCounted() const { return _lastCounted; }
    bool isVideoConnected() const { return _videoConnected; }
    // Tests: counters, the reward flag and the video source back to their start.
    void resetRecord() {
        _fullAdsRequests = 0;
        _lastCounted = false;
        _videoChecks = 0;
        _videoShows = 0;
        _rewarded = false;
        _showingVideo = false;
        _lastVideoEndSeconds = -1;
        _videoSource.reset();
    }

private:
    static double nowSeconds();

    std::shared_ptr<VideoSource> _videoSource;
    int _fullAdsRequests = 0, _videoChecks = 0, _videoShows = 0;
    bool _lastCounted = false, _videoConnected = false;
    bool _rewarded = false, _showingVideo = false;
    double _lastVideoEndSeconds = -1; // none ended yet
    std::array<int, 3> _videoPriority{4, 3, 0};
};
