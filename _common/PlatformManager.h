#pragma once
// The bridge to the host: device facts and host actions. Main thread (the host's callbacks
// arrive through HostCallbacks, which hand them over). It also stands for the parts callers
// reach through it and forwards to them: the device UID file (DeviceIdStore), view fitting
// (ViewFitter), store web pages (StorePageScraper) and screen captures (SceneCapture).
//
// Calls into the host: every host-backed operation below is one call through
// HostBridge::current() to the platform helper class (role HostRole::PlatformHelper),
// with the method and JNI signature named at the operation. When the host has no such
// method (or answers with a value of the wrong type, which is logged) the operation does
// nothing and gives the fallback named at it.
#include "_common/CipherKeys.h"
#include "_common/DeviceIdStore.h"
#include "_common/HostTypes.h"
#include "_common/SceneCapture.h"
#include "_common/Singleton.h"
#include "_common/StorePageScraper.h"
#include "_common/ViewFitter.h"
#include "engine/base/Types.h"
#include <functional>
#include <optional>
#include <string>

namespace qx {
class Sprite;
}

class PlatformManager : public Singleton<PlatformManager> {
public:
    using Callback = std::function<void()>;
    using OrientationListener = std::function<void(bool portrait)>;
    // Shows message and runs the continuation once the player has seen it.
    using AlertHandler = std::function<void(const std::string& message, Callback continuation)>;
    using CaptureCallback = SceneCapture::Callback;
    using IconCallback = StorePageScraper::IconCallback;
    using PageFetcher = StorePageScraper::PageFetcher;

    // --- host calls: "method" "signature" -> fallback ------------------------------------
    void setKeepScreenOn(bool on);             // "setKeepScreenOn" "(Z)V"
    void setPortraitOnDevice(bool portrait);   // stores the flag, then "setPortraitOnDevice" "(Z)V"
    bool getPortraitOnDevice() const;          // "getPortraitOnDevice" "()Z" -> false
    bool getLandscapeOnDevice() const;         // its negation; no method -> false
    std::string getDeviceCountryCode() const;  // "getDeviceCountryCode" -> "en" (also for "")
    std::string getDeviceLanguageCode() const; // "getDeviceLanguageCode" -> "en" (also for "")
    std::string getMacAddress() const;         // "getMacAddress" -> ""
    std::string getAppVersion() const;         // "getAppVersion" -> "1.0"
    std::string getAppDisplayName() const;     // "getAppDisplayName" -> ""
    std::string getAppBundleID() const;        // "getAppBundleID" -> ""
    float getDeviceTimeZone() const;           // "getDeviceTimeZone" "()F", hours east of GMT -> 0
    std::string getDeviceModel() const;        // "getDeviceModel" -> ""
    std::string getDeviceOSVersion() const;    // "getDeviceOSVersion" -> ""
    // "isNetworkAvailable" "()Z" -> false; a value given to setNetworkAvailable wins.
    bool isNetworkAvailable() const;
    bool isNetworkReachability3G() const; // "isNetworkReachability3G" "()Z" -> false
    // "openIntent" "(Ljava/lang/String;)V": the host opens the address. An empty address or
    // one holding control characters is refused with a message; which schemes it opens is
    // the host's policy.
    void runURL(const std::string& url);
    bool isAppInstalled(const std::string& packageId) const; // "isAppInstalled" "(Ljava/lang/String;)Z" -> false
    void playVibration(int lengthMilliseconds);              // "playVibration" "(I)V"
    void setBadgeIconCount(int count);                       // "setBadgeIconCount" "(I)V"
    // "setLocalNotification" / "clearLocalNotification" "(ILjava/lang/String;Ljava/lang/String;II)V"
    // with id, getAppDisplayName(), text, a, b (a and b mean what the host makes of them).
    void setLocalNotification(int id, const std::string& text, int a, int b);
    void clearLocalNotification(int id, const std::string& text, int a, int b);
    void clearAllLocalNotification(); // "clearAllLocalNotification" "()V"
    // "getHttpUserAgent" -> "". Asked until the host gives a non-empty text, which is kept.
    std::string getHttpUserAgent();
    void runSystemGC(); // "runSystemGC" "()V"
    // Stores the callback, then "registNetworkStateReceiver" "()V".
    void setNetworkChangedCallback(Callback callback);
    // Clears the callback, then "unregistNetworkStateReceiver" "()V".
    void removeNetworkChangedCallback();
    // "sendFeedbackEmail" "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"
    // with the four texts. The host reports no result: done is never called.
    void sendFeedbackEmail(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
                           Callback done);
    // "sendInviteEmail", same signature, with t1, t2, the invitation body (see
    // makeInviteBody) and t4. done is never called.
    void sendInviteEmail(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
                         const std::string& link, Callback done);

    // --- answers made without the host ---------------------------------------------------
    std::string getDeviceOSName() const { return "android"; }
    std::string getDeviceOSNameCode() const { return "A"; }
    bool isIPad() const { return false; }
    bool isRetinaDevice() const { return false; }
    bool chkAppInstallAndAddMyAppID(const std::string&) const { return false; }
    void clearAppInstallAppD() {}

    // --- overrides for tests (and hosts that push their network state) ---------------------
    // From now on isNetworkAvailable() gives this value without asking the host.
    void setNetworkAvailable(bool available) { _networkOverride = available; }
    // isNetworkAvailable() asks the host again.
    void clearNetworkAvailable() { _networkOverride.reset(); }

    // --- cipher keys (forwarded to CipherKeys, which holds the installed UID) ------------------
    std::string getAppEncKey() const { return CipherKeys::getAppEncKey(); }           // build setting "app.passPhrase"
    std::string getInstalledUID() const { return CipherKeys::getInstalledUID(); }     // drawn once per installation
    std::string getInstalledEncID() const { return CipherKeys::getInstalledEncID(); } // the device key

    // --- device UID shared by the maker's apps (DeviceIdStore) -----------------------------
    std::string getDeviceUID() { return _deviceIds.getDeviceUID(); }
    void setInstalledUidSource(DeviceIdStore::UidSource source) { _deviceIds.setInstalledUidSource(std::move(source)); }

    // --- view and orientation (ViewFitter) ------------------------------------------------
    // Fits the engine's view for the stored portrait flag (ViewFitter::fit).
    void initGLViewSizDynamic(const qx::Size& design, const qx::Size& maximum);
    // The result of the last initGLViewSizDynamic (640 x 960 before).
    const qx::Size& getDesignResolution() const { return _viewFitter.getDesignResolution(); }
    const qx::Size& getDesignResolutionCopy() const { return _viewFitter.getDesignResolutionCopy(); }
    // The view's frame size as initGLViewSizDynamic last saw it.
    const qx::Size& getFrameSize() const { return _viewFitter.getFrameSize(); }
    // The stored portrait flag (true at start).
    bool isPortraitOnDevice() const { return _portrait; }
    // setPortraitOnDevice(portrait), then the view's frame and design resolution are set for
    // that orientation as performDeviceOrientation does (the listener is not called).
    void setPortraitOnDeviceAndViewReset(bool portrait);
    // The device turned. The stored flag decides, not the argument (the host reports the
    // turn it was asked for): the view is turned to it (ViewFitter::applyOrientation), then
    // the listener, when set, gets the flag.
    void performDeviceOrientation(bool portrait);
    void setOrientationPortraitEventListener(OrientationListener listener) {
        _orientationListener = std::move(listener);
    }
    void clearOrientationPortraitEventListener() { _orientationListener = nullptr; }

    // --- store pages -----------------------------------------------------------------------
    // Both open "market://details?id=" + the setting "app.packageId" through runURL (nothing,
    // with a message, when the setting is not a valid package id).
    void sendReviewApp();
    void sendAppUpdate();
    // "market://details?id=" + packageId, or the publisher's page for an empty id. An id
    // that is not a valid package id (isValidPackageId) is refused with a message.
    void runAppStore(const std::string& packageId);
    // StorePageScraper: the icon address of another app from its store web page, fetched
    // asynchronously; done gets it (or empty) on the main thread, after this call returned.
    void getAppIconUrl(const std::string& packageId, IconCallback done) {
        _storePages.getAppIconUrl(packageId, std::move(done));
    }
    // Replaces the page fetch of getAppIconUrl (tests); empty restores the built-in one.
    void setPageFetcher(PageFetcher fetcher) { _storePages.setPageFetcher(std::move(fetcher)); }
    static std::string findAppIconUrl(const std::string& page, const std::string& packageId) {
        return StorePageScraper::findAppIconUrl(page, packageId);
    }
    static bool isValidPackageId(const std::string& packageId) { return StorePageScraper::isValidPackageId(packageId); }
    // The HTML body of an invitation e-mail (see sendInviteEmail); link is escaped for
    // its attribute.
    static std::string makeInviteBody(const std::string& link, const std::string& t3);

    // --- other -------------------------------------------------------------------------------
    // SceneCapture::saveRunningScene to "capture.png" in the document folder.
    void captureScreen(CaptureCallback done);
    // A sprite showing "Default@2x~ipad.png" (autoreleased), null when it cannot be loaded.
    qx::Sprite* getLauncherImage() const;
    // True with level 3 when the OS version is empty or its leading integer is at most 9;
    // otherwise true with level 2 when the view's frame is at most 400 pixels wide; otherwise
    // false with level unchanged.
    bool isLowLevelDevice(int& level) const;
    // An incoming call is reported to the game like a move to the background; no host event
    // of this system triggers it.
    void setTelCallingEvent(Callback callback) { _telCallingEvent = std::move(callback); }
    void fireTelCallingEvent() {
        if (_telCallingEvent) _telCallingEvent();
    }
    // The network-changed callback: at the next frame (through the main-thread queue, and
    // only if one is set then) or at once.
    void onNetworkStatusChanged();
    void performChangedNetworkState();
    bool hasNetworkChangedCallback() const { return static_cast<bool>(_networkChanged); }
    // The alert handler the game installs; showAlert gives false when none is set.
    void setAlertHandler(AlertHandler handler) { _alertHandler = std::move(handler); }
    bool hasAlertHandler() const { return static_cast<bool>(_alertHandler); }
    bool showAlert(const std::string& message, Callback continuation);

    // The expansion file path given by the host. Thread-safe (the host sets it from its own
    // thread, at once); empty until set.
    static void setApkExpansionFilePath(const std::string& path);
    static std::string getApkExpansionFilePath();

    // Tests: every member back to its start value (the bridge registration is not touched).
    void resetForTesting();

private:
    friend class Singleton<PlatformManager>;
    PlatformManager();
    // One call to the platform helper class; nullopt when the method is missing or the
    // answer has the wrong type.
    std::optional<HostValue> callHost(const char* method, const char* signature, const HostArgs& args = {}) const;
    bool hostBool(const char* method, bool fallback) const;
    std::string hostString(const char* method, const std::string& fallback) const;
    void hostVoid(const char* method, const char* signature, const HostArgs& args = {}) const;
    void applyOrientationToView();
    void openStorePage(const std::string& packageId);

    bool _portrait = true;
    OrientationListener _orientationListener;
    ViewFitter _viewFitter;
    std::string _httpUserAgent;
    Callback _networkChanged;
    Callback _telCallingEvent;
    AlertHandler _alertHandler;
    std::optional<bool> _networkOverride;
    StorePageScraper _storePages;
    DeviceIdStore _deviceIds;
};
