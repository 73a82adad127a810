/*
 * Gives the game one place to ask the host platform for device facts and services, and keeps the
 * view in step with the screen orientation. Host requests go through callHost, which checks the
 * arguments and the answer against a signature text; the small typed helpers add a fallback for a
 * missing answer. The orientation last set is held in _portrait, which the view fitting reads, so
 * it has to be set before the view is fitted. Network changes are posted to the main thread queue
 * before the registered callback runs.
 */
#include "_common/PlatformManager.h"
#include "_common/HostBridge.h"
#include "_common/HostSignature.h"
#include "_common/LocalizeManager.h"
#include "_common/PathManager.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/View.h"
#include "engine/platform/AppSettings.h"
#include "engine/scene/Sprite.h"
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

constexpr const char* kSub = "platform";
// Signatures use the JNI notation: argument types in brackets, then the return type. This one
// takes nothing and returns a string.
constexpr const char* kString0 = "()Ljava/lang/String;";
constexpr const char* kFourTexts = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
// An int, two strings, two ints, no result; the argument lists of the two notification methods
// must keep this order.
constexpr const char* kNotification = "(ILjava/lang/String;Ljava/lang/String;II)V";
constexpr const char* kStoreDetails = "market://details?id=";
constexpr const char* kPublisherPage = "market://search?q=pub:Calderwisp";

// A static inside a function is built on first use and thread-safely, so the path can be set
// before other static objects are ready.
std::mutex& expansionMutex() {
    static std::mutex mutex;
    return mutex;
}
// To be touched only while expansionMutex is held.
std::string& expansionPath() {
    static std::string path;
    return path;
}

// Escapes text for an HTML attribute quoted with ' or ".
std::string escapeAttribute(const std::string& text) {
    std::string out;
    // One pass over the input, so the ampersand of an entity just written is not escaped a second
    // time.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            // Bytes of multi-byte UTF-8 characters end up here and pass through unchanged.
            out += c;
        }
    }
    return out;
}

} // namespace

PlatformManager::PlatformManager() {
    // Anything that draws with drand48 and friends gets a different sequence every run.
    ::srand48(static_cast<long>(std::time(nullptr)));
}

// --- host calls ------------------------------------------------------------------------------

std::optional<HostValue> PlatformManager::callHost(const char* method, const char* signature,
                                                   const HostArgs& args) const {
    const std::optional<HostSignature> parsed = HostSignature::parse(signature);
    QX_ASSERT(parsed && parsed->accepts(args), "host call arguments do not match the signature");
    // The same test as a plain branch, so a mismatch gives no value, and the host is not called,
    // even where the assertion does not stop the program.
    if (!parsed || !parsed->accepts(args)) return std::nullopt;
    std::optional<HostValue> result = HostBridge::current().call(HostRole::PlatformHelper, method, signature, args);
    // Callers use std::get on the result without a check of their own; an answer of another type
    // would make it throw.
    if (result && !parsed->returns(*result)) {
        QX_LOG_ERROR(kSub, "host answered %s%s with a value of another type; using the fallback", method, signature);
        return std::nullopt;
    }
    return result;
}

bool PlatformManager::hostBool(const char* method, bool fallback) const {
    const std::optional<HostValue> result = callHost(method, "()Z");
    return result ? std::get<bool>(*result) : fallback;
}

// The fallback stands in for a missing answer only; an empty string from the host is returned as
// it is.
std::string PlatformManager::hostString(const char* method, const std::string& fallback) const {
    const std::optional<HostValue> result = callHost(method, kString0);
    return result ? std::get<std::string>(*result) : fallback;
}

// The answer is dropped, so the caller does not learn whether the host carried out the request.
void PlatformManager::hostVoid(const char* method, const char* signature, const HostArgs& args) const {
    callHost(method, signature, args);
}

void PlatformManager::setKeepScreenOn(bool on) { hostVoid("setKeepScreenOn", "(Z)V", {on}); }

void PlatformManager::setPortraitOnDevice(bool portrait) {
    // Kept whether or not the host answers, because the view fitting reads this field and not the
    // host's state.
    _portrait = portrait;
    hostVoid("setPortraitOnDevice", "(Z)V", {portrait});
}

bool PlatformManager::getPortraitOnDevice() const { return hostBool("getPortraitOnDevice", false); }

bool PlatformManager::getLandscapeOnDevice() const {
    // Not written as !getPortraitOnDevice(): without an answer that would claim landscape, whereas
    // here both getters say false.
    const std::optional<HostValue> result = callHost("getPortraitOnDevice", "()Z");
    return result ? !std::get<bool>(*result) : false;
}

std::string PlatformManager::getDeviceCountryCode() const {
    const std::string code = hostString("getDeviceCountryCode", "");
    // Covers both a host that gives no answer and one that answers with an empty text.
    return code.empty() ? "en" : code;
}

std::string PlatformManager::getDeviceLanguageCode() const {
    const std::string code = hostString("getDeviceLanguageCode", "");
    return code.empty() ? "en" : code;
}

std::string PlatformManager::getMacAddress() const { return hostString("getMacAddress", ""); }
std::string PlatformManager::getAppVersion() const { return hostString("getAppVersion", "1.0"); }
std::string PlatformManager::getAppDisplayName() const { return hostString("getAppDisplayName", ""); }
std::string PlatformManager::getAppBundleID() const { return hostString("getAppBundleID", ""); }
std::string PlatformManager::getDeviceModel() const { return hostString("getDeviceModel", ""); }
std::string PlatformManager::getDeviceOSVersion() const { return hostString("getDeviceOSVersion", ""); }

float PlatformManager::getDeviceTimeZone() const {
    const std::optional<HostValue> result = callHost("getDeviceTimeZone", "()F");
    return result ? std::get<float>(*result) : 0.f;
}

bool PlatformManager::isNetworkAvailable() const {
    // While an override is set, the host is not asked at all.
    if (_networkOverride) return *_networkOverride;
    return hostBool("isNetworkAvailable", false);
}

bool PlatformManager::isNetworkReachability3G() const { return hostBool("isNetworkReachability3G", false); }

void PlatformManager::runURL(const std::string& url) {
    const bool control = std::any_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is -61 and would pass for a control
        // character without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
    if (url.empty() || control) {
        QX_LOG_ERROR(kSub, "refusing to open an empty address or one with control characters");
        return;
    }
    hostVoid("openIntent", "(Ljava/lang/String;)V", {url});
}

bool PlatformManager::isAppInstalled(const std::string& packageId) const {
    const std::optional<HostValue> result = callHost("isAppInstalled", "(Ljava/lang/String;)Z", {packageId});
    return result ? std::get<bool>(*result) : false;
}

void PlatformManager::playVibration(int lengthMilliseconds) { hostVoid("playVibration", "(I)V", {lengthMilliseconds}); }
void PlatformManager::setBadgeIconCount(int count) { hostVoid("setBadgeIconCount", "(I)V", {count}); }

void PlatformManager::setLocalNotification(int id, const std::string& text, int a, int b) {
    // The title is the app's display name, fetched from the host anew for each notification.
    hostVoid("setLocalNotification", kNotification, {id, getAppDisplayName(), text, a, b});
}

void PlatformManager::clearLocalNotification(int id, const std::string& text, int a, int b) {
    hostVoid("clearLocalNotification", kNotification, {id, getAppDisplayName(), text, a, b});
}

void PlatformManager::clearAllLocalNotification() { hostVoid("clearAllLocalNotification", "()V"); }

std::string PlatformManager::getHttpUserAgent() {
    // Only a non-empty answer is remembered; after an empty one the next call asks the host again.
    if (_httpUserAgent.empty()) _httpUserAgent = hostString("getHttpUserAgent", "");
    return _httpUserAgent;
}

void PlatformManager::runSystemGC() { hostVoid("runSystemGC", "()V"); }

void PlatformManager::setNetworkChangedCallback(Callback callback) {
    // Stored before the receiver is registered, so that a change reported at once already finds
    // the callback.
    _networkChanged = std::move(callback);
    hostVoid("registNetworkStateReceiver", "()V");
}

void PlatformManager::removeNetworkChangedCallback() {
    // A change that is already queued then finds no callback, and performChangedNetworkState does
    // nothing.
    _networkChanged = nullptr;
    hostVoid("unregistNetworkStateReceiver", "()V");
}

void PlatformManager::sendFeedbackEmail(const std::string& t1, const std::string& t2, const std::string& t3,
                                        const std::string& t4, Callback) {
    hostVoid("sendFeedbackEmail", kFourTexts, {t1, t2, t3, t4});
}

void PlatformManager::sendInviteEmail(const std::string& t1, const std::string& t2, const std::string& t3,
                                      const std::string& t4, const std::string& link, Callback) {
    // The link has no argument of its own in the host call; it travels inside the body, which
    // takes the place of the third text.
    hostVoid("sendInviteEmail", kFourTexts, {t1, t2, makeInviteBody(link, t3), t4});
}

std::string PlatformManager::makeInviteBody(const std::string& link, const std::string& t3) {
    LocalizeManager* texts = LocalizeManager::getInstance();
    qx::AppSettings* settings = qx::AppSettings::getInstance();
    auto anchor = [](const std::string& href, const std::string& label) {
        // The address stands between single quotes, so an unescaped ' in it would end the
        // attribute early.
        return "<a href='" + escapeAttribute(href) + "' target='_blank'>" + label + "</a>";
    };
    return texts->getString("Quillix") + "<br>" + texts->getString("Play Calderwisp game") + "<br><br>" +
           anchor(settings->getString("store.iosAppPageUrl"), "App Store") + "&nbsp;&nbsp;" +
           anchor(settings->getString("store.androidAppPageUrl"), "Google Play") + "<br><br>" +
           anchor(link, texts->getString("Immediately run the game")) + "<br><br>" + t3 + "<br>";
}

// --- view and orientation ----------------------------------------------------------------------

void PlatformManager::initGLViewSizDynamic(const qx::Size& design, const qx::Size& maximum) {
    // The view must exist by this call, as it is dereferenced directly. The orientation used is
    // the one last set through setPortraitOnDevice.
    _viewFitter.fit(*qx::Engine::getInstance()->getView(), design, maximum, _portrait);
}

void PlatformManager::applyOrientationToView() {
    // Without a view nothing happens here, but _portrait keeps its value for a later fit.
    if (qx::View* view = qx::Engine::getInstance()->getView()) _viewFitter.applyOrientation(*view, _portrait);
}

void PlatformManager::setPortraitOnDeviceAndViewReset(bool portrait) {
    // Must come first, because applyOrientationToView reads the _portrait set here.
    setPortraitOnDevice(portrait);
    applyOrientationToView();
}

void PlatformManager::performDeviceOrientation(bool) {
    // Without a view the listener is not told either.
    if (!qx::Engine::getInstance()->getView()) return;
    // The view is adjusted before the listener runs, so the listener already sees the new layout.
    applyOrientationToView();
    if (_orientationListener) {
        OrientationListener listener = _orientationListener; // it may clear itself
        listener(_portrait);
    }
}

// --- store pages -------------------------------------------------------------------------------

void PlatformManager::openStorePage(const std::string& packageId) {
    // The id is appended to the store address as it stands, and runURL itself rejects only empty
    // texts and control characters.
    if (!isValidPackageId(packageId)) {
        QX_LOG_ERROR(kSub, "not a package id; store page not opened");
        return;
    }
    runURL(kStoreDetails + packageId);
}

void PlatformManager::sendReviewApp() { openStorePage(qx::AppSettings::getInstance()->getString("app.packageId")); }
void PlatformManager::sendAppUpdate() { openStorePage(qx::AppSettings::getInstance()->getString("app.packageId")); }

// An empty id stands for the publisher's page and is not treated as an error.
void PlatformManager::runAppStore(const std::string& packageId) {
    if (packageId.empty())
        runURL(kPublisherPage);
    else
        openStorePage(packageId);
}

// --- other -------------------------------------------------------------------------------------

void PlatformManager::captureScreen(CaptureCallback done) {
    // The name has no trailing "/", so getDocumentPath creates the document folder and leaves
    // "capture.png" to be written as a file.
    SceneCapture::saveRunningScene(PathManager::getInstance()->getDocumentPath("capture.png"), std::move(done));
}

qx::Sprite* PlatformManager::getLauncherImage() const { return qx::Sprite::create("Default@2x~ipad.png"); }

// level is written only when the result is true; otherwise the caller's value stays untouched.
bool PlatformManager::isLowLevelDevice(int& level) const {
    const std::string version = getDeviceOSVersion();
    // atoi stops at the first point, so "9.3" gives 9 and counts as low, while "10.1" gives 10 and
    // goes on to the width test. A version that does not begin with a number gives 0 and counts as
    // low too. This test comes first, so an old system on a narrow screen gets level 3, not 2.
    if (version.empty() || std::atoi(version.c_str()) <= 9) {
        level = 3;
        return true;
    }
    // Needs an existing view; a frame exactly 400 wide still counts as low.
    if (qx::Engine::getInstance()->getView()->getFrameSize().width <= 400) {
        level = 2;
        return true;
    }
    return false;
}

void PlatformManager::onNetworkStatusChanged() {
    // The task captures nothing and looks up the manager when it runs, so the registered callback
    // is read and called from the queue and not by the caller of this method.
    qx::Engine::getInstance()->getMainThreadQueue()->post(
        [] { PlatformManager::getInstance()->performChangedNetworkState(); });
}

void PlatformManager::performChangedNetworkState() {
    // The callback may have been removed between the post and this run.
    if (!_networkChanged) return;
    Callback callback = _networkChanged; // it may remove itself
    callback();
}

bool PlatformManager::showAlert(const std::string& message, Callback continuation) {
    // False tells the caller that nobody shows the message; the continuation is then not called,
    // so the caller has to go on by itself.
    if (!_alertHandler) return false;
    _alertHandler(message, std::move(continuation));
    return true;
}

void PlatformManager::setApkExpansionFilePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(expansionMutex());
    expansionPath() = path;
}

std::string PlatformManager::getApkExpansionFilePath() {
    std::lock_guard<std::mutex> lock(expansionMutex());
    // The copy for the caller is made before the lock is released, so a later set cannot change
    // it.
    return expansionPath();
}

void PlatformManager::resetForTesting() {
    _portrait = true;
    _orientationListener = nullptr;
    _viewFitter.reset();
    _httpUserAgent.clear();
    _networkChanged = nullptr;
    _telCallingEvent = nullptr;
    _alertHandler = nullptr;
    _networkOverride.reset();
    _storePages.reset();
    _deviceIds.reset();
    // The path lives outside the object, so it needs its own reset, made through the setter to
    // take the lock.
    setApkExpansionFilePath("");
}
