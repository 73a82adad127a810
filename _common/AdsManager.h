#pragma once
// Banner and interstitial ads. No ad network is connected yet: nothing is shown.
#include "_common/Singleton.h"
#include <string>

class AdsManager : public Singleton<AdsManager> {
public:
    void init(const std::string& bannerUnitId, const std::string& interstitialUnitId) { _initialised = true; }
    void showBannerAd() { _bannerRequested = true; }
    bool isInitialised() const { return _initialised; }
    bool isBannerRequested() const { return _bannerRequested; }

private:
    friend class Singleton<AdsManager>;
    AdsManager() = default;
    bool _initialised = false, _bannerRequested = false;
};
