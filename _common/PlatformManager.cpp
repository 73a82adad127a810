#include "_common/PlatformManager.h"
#include "_common/HostBridge.h"
#include "_common/HostSignature.h"
#include "_common/LocalizeManager.h"
#include "_common/PathManager.h"
#include "_common/SceneCapture.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/View.h"
#include "engine/platform/AppSettings.h"
#include "engine/scene/Sprite.h"
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <curl/curl.h>
#include <utility>

namespace {

constexpr const char* kSub = "platform";
constexpr const char* kString0 = "()Ljava/lang/String;";
constexpr const char* kFourTexts = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kNotification = "(ILjava/lang/String;Ljava/lang/String;II)V";
constexpr const char* kStoreDetails = "market://details?id=";
constexpr const char* kPublisherPage = "market://search?q=pub:Calderwisp";
constexpr std::size_t kMaxPageBytes = 2u << 20;

std::mutex& expansionMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& expansionPath() {
    static std::string path;
    return path;
}

// Escapes text for an HTML attribute quoted with ' or ".
std::string escapeAttribute(const std::string& text) {
    std::string out;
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
            out += c;
        }
    }
    return out;
}

std::string decodeEntities(const std::string& text) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, c] : kEntities) {
                const std::size_t n = std::char_traits<char>::length(entity);
                if (text.compare(i, n, entity) == 0) {
                    out += c;
                    i += n;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const std::size_t n = size * count;
    if (body->size() + n > kMaxPageBytes) return 0; // ends the transfer
    body->append(data, n);
    return n;
}

// The built-in blocking GET of getAppIconUrl: https only (redirects too), peers and host
// names verified, bounded in time and size.
bool fetchPage(const std::string& url, std::string& body) {
    body.clear();
    if (url.rfind("https://", 0) != 0) {
        QX_LOG_ERROR(kSub, "store page address is not https; not fetched");
        return false;
    }
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxPageBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(curl);
    long code = -1;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK || code < 200 || code > 299) {
        QX_LOG_ERROR(kSub, "store page request failed (%s, status %ld)", curl_easy_strerror(result), code);
        body.clear();
        return false;
    }
    return true;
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
    if (!parsed || !parsed->accepts(args)) return std::nullopt;
    std::optional<HostValue> result = HostBridge::current().call(HostRole::PlatformHelper, method, signature, args);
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

std::string PlatformManager::hostString(const char* method, const std::string& fallback) const {
    const std::optional<HostValue> result = callHost(method, kString0);
    return result ? std::get<std::string>(*result) : fallback;
}

void PlatformManager::hostVoid(const char* method, const char* signature, const HostArgs& args) const {
    callHost(method, signature, args);
}

void PlatformManager::setKeepScreenOn(bool on) { hostVoid("setKeepScreenOn", "(Z)V", {on}); }

void PlatformManager::setPortraitOnDevice(bool portrait) {
    _portrait = portrait;
    hostVoid("setPortraitOnDevice", "(Z)V", {portrait});
}

bool PlatformManager::getPortraitOnDevice() const { return hostBool("getPortraitOnDevice", false); }

bool PlatformManager::getLandscapeOnDevice() const {
    const std::optional<HostValue> result = callHost("getPortraitOnDevice", "()Z");
    return result ? !std::get<bool>(*result) : false;
}

std::string PlatformManager::getDeviceCountryCode() const {
    const std::string code = hostString("getDeviceCountryCode", "");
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
    if (_networkOverride) return *_networkOverride;
    return hostBool("isNetworkAvailable", false);
}

bool PlatformManager::isNetworkReachability3G() const { return hostBool("isNetworkReachability3G", false); }

void PlatformManager::runURL(const std::string& url) {
    const bool control = std::any_of(url.begin(), url.end(), [](char c) {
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
    hostVoid("setLocalNotification", kNotification, {id, getAppDisplayName(), text, a, b});
}

void PlatformManager::clearLocalNotification(int id, const std::string& text, int a, int b) {
    hostVoid("clearLocalNotification", kNotification, {id, getAppDisplayName(), text, a, b});
}

void PlatformManager::clearAllLocalNotification() { hostVoid("clearAllLocalNotification", "()V"); }

std::string PlatformManager::getHttpUserAgent() {
    if (_httpUserAgent.empty()) _httpUserAgent = hostString("getHttpUserAgent", "");
    return _httpUserAgent;
}

void PlatformManager::runSystemGC() { hostVoid("runSystemGC", "()V"); }

void PlatformManager::setNetworkChangedCallback(Callback callback) {
    _networkChanged = std::move(callback);
    hostVoid("registNetworkStateReceiver", "()V");
}

void PlatformManager::removeNetworkChangedCallback() {
    _networkChanged = nullptr;
    hostVoid("unregistNetworkStateReceiver", "()V");
}

void PlatformManager::sendFeedbackEmail(const std::string& t1, const std::string& t2, const std::string& t3,
                                        const std::string& t4, Callback) {
    hostVoid("sendFeedbackEmail", kFourTexts, {t1, t2, t3, t4});
}

void PlatformManager::sendInviteEmail(const std::string& t1, const std::string& t2, const std::string& t3,
                                      const std::string& t4, const std::string& link, Callback) {
    hostVoid("sendInviteEmail", kFourTexts, {t1, t2, makeInviteBody(link, t3), t4});
}

std::string PlatformManager::makeInviteBody(const std::string& link, const std::string& t3) {
    LocalizeManager* texts = LocalizeManager::getInstance();
    qx::AppSettings* settings = qx::AppSettings::getInstance();
    auto anchor = [](const std::string& href, const std::string& label) {
        return "<a href='" + escapeAttribute(href) + "' target='_blank'>" + label + "</a>";
    };
    return texts->getString("Quillix") + "<br>" + texts->getString("Play Calderwisp game") + "<br><br>" +
           anchor(settings->getString("store.iosAppPageUrl"), "App Store") + "&nbsp;&nbsp;" +
           anchor(settings->getString("store.androidAppPageUrl"), "Google Play") + "<br><br>" +
           anchor(link, texts->getString("Immediately run the game")) + "<br><br>" + t3 + "<br>";
}

// --- view and orientation ----------------------------------------------------------------------

void PlatformManager::initGLViewSizDynamic(const qx::Size& design, const qx::Size& maximum) {
    _viewFitter.fit(*qx::Engine::getInstance()->getView(), design, maximum, _portrait);
}

void PlatformManager::applyOrientationToView() {
    if (qx::View* view = qx::Engine::getInstance()->getView()) _viewFitter.applyOrientation(*view, _portrait);
}

void PlatformManager::setPortraitOnDeviceAndViewReset(bool portrait) {
    setPortraitOnDevice(portrait);
    applyOrientationToView();
}

void PlatformManager::performDeviceOrientation(bool) {
    if (!qx::Engine::getInstance()->getView()) return;
    applyOrientationToView();
    if (_orientationListener) {
        OrientationListener listener = _orientationListener; // it may clear itself
        listener(_portrait);
    }
}

// --- store pages -------------------------------------------------------------------------------

bool PlatformManager::isValidPackageId(const std::string& packageId) {
    if (packageId.empty() || packageId.size() > 255 || packageId[0] == '.') return false;
    return std::all_of(packageId.begin(), packageId.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    });
}

void PlatformManager::openStorePage(const std::string& packageId) {
    if (!isValidPackageId(packageId)) {
        QX_LOG_ERROR(kSub, "not a package id; store page not opened");
        return;
    }
    runURL(kStoreDetails + packageId);
}

void PlatformManager::sendReviewApp() { openStorePage(qx::AppSettings::getInstance()->getString("app.packageId")); }
void PlatformManager::sendAppUpdate() { openStorePage(qx::AppSettings::getInstance()->getString("app.packageId")); }

void PlatformManager::runAppStore(const std::string& packageId) {
    if (packageId.empty())
        runURL(kPublisherPage);
    else
        openStorePage(packageId);
}

std::string PlatformManager::findAppIconUrl(const std::string& page, const std::string& packageId) {
    if (packageId.empty()) return "";
    const std::size_t doc = page.find("data-docid=\"" + packageId + "\"");
    if (doc == std::string::npos) return "";
    const std::size_t img = page.find("<img", doc);
    if (img == std::string::npos) return "";
    std::size_t src = img;
    char quote = 0;
    // The next src= directly followed by a quotation mark (single or double).
    while ((src = page.find("src=", src)) != std::string::npos) {
        const std::size_t at = src + 4;
        if (at < page.size() && (page[at] == '"' || page[at] == '\'')) {
            quote = page[at];
            src = at + 1;
            break;
        }
        src = at;
    }
    if (src == std::string::npos) return "";
    const std::size_t end = page.find(quote, src);
    std::string url = decodeEntities(page.substr(src, end == std::string::npos ? std::string::npos : end - src));
    if (url.rfind("//", 0) == 0) url = "https:" + url;
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return "";
    return url;
}

std::string PlatformManager::getAppIconUrl(const std::string& packageId) {
    if (!isValidPackageId(packageId)) {
        QX_LOG_ERROR(kSub, "not a package id; no icon looked up");
        return "";
    }
    const std::string pageUrl = qx::AppSettings::getInstance()->getString("store.androidPackagePageUrl");
    if (pageUrl.empty()) {
        QX_LOG_ERROR(kSub, "no store page address (store.androidPackagePageUrl)");
        return "";
    }
    std::string page;
    const bool fetched = _pageFetcher ? _pageFetcher(pageUrl + packageId, page) : fetchPage(pageUrl + packageId, page);
    if (!fetched) return "";
    return findAppIconUrl(page, packageId);
}

// --- other -------------------------------------------------------------------------------------

void PlatformManager::captureScreen(CaptureCallback done) {
    SceneCapture::saveRunningScene(PathManager::getInstance()->getDocumentPath("capture.png"), std::move(done));
}

qx::Sprite* PlatformManager::getLauncherImage() const { return qx::Sprite::create("Default@2x~ipad.png"); }

bool PlatformManager::isLowLevelDevice(int& level) const {
    const std::string version = getDeviceOSVersion();
    if (version.empty() || std::atoi(version.c_str()) <= 9) {
        level = 3;
        return true;
    }
    if (qx::Engine::getInstance()->getView()->getFrameSize().width <= 400) {
        level = 2;
        return true;
    }
    return false;
}

void PlatformManager::onNetworkStatusChanged() {
    qx::Engine::getInstance()->getMainThreadQueue()->post(
        [] { PlatformManager::getInstance()->performChangedNetworkState(); });
}

void PlatformManager::performChangedNetworkState() {
    if (!_networkChanged) return;
    Callback callback = _networkChanged; // it may remove itself
    callback();
}

bool PlatformManager::showAlert(const std::string& message, Callback continuation) {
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
    _pageFetcher = nullptr;
    _deviceIds.reset();
    setApkExpansionFilePath("");
}
