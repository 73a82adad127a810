/*
 * Reports each start of the app to the common server and merges the answer into the local
 * settings, user record and install offers. The game does not wait for it: sendRunInfo starts the
 * game from stored values, then sends the request through sendAPI, which turns network, format and
 * server errors into one error code. processRunInfo runs the parsers in a fixed order, since the
 * settings read first decide whether offers are taken, and saves what was accepted. runInit then
 * applies the merged state to the charge timer and the video ads, so it has to cope with several
 * calls in one run.
 */
#include "_common/online/pelrikCommonSvrMgr.h"
#include "_common/JsonUtil.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/StrUtil.h"
#include "_common/TimeUtil.h"
#include "_common/UrlUtil.h"
#include "_common/_adsManager.h"
#include "_common/_baseSceneLayer.h"
#include "_common/appCustomizeInfo.h"
#include "_common/online/_chargeManager.h"
#include "_common/online/_noticeMgr.h"
#include "_common/online/serverValues.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include <cmath>
#include <cstdio>
#include <cstring>

using serverValues::Found;

namespace {

constexpr const char* kLog = "server";
constexpr const char* kFromServer = "the server's user record";
constexpr const char* kNoticesFromServer = "the server's offers";

// A static inside the function exists from its first use, so the address can be set before the
// manager is created.
std::string& baseUrlOverride() {
    static std::string url;
    return url;
}

// The task runs later from the main thread's queue, after the calling code has returned.
void postToMain(std::function<void()> task) { qx::Engine::getInstance()->getMainThreadQueue()->post(std::move(task)); }

// An empty text passes, so the caller tests for that itself. The explicit ranges keep the result
// independent of the locale.
bool isCountryCode(const std::string& text) {
    if (text.size() > _userInfoData::kMaxCountryCodeLength) return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The localised text as a format with one integer: its first %d (or %ld, %i) becomes the
// code. Read safely: a table's text is never handed to printf.
std::string formatWithCode(const std::string& format, long code) {
    // The directives are tried in this order, not by their place in the text, and one occurrence
    // is replaced: "Error %d" with code 7 gives "Error 7". A text without a directive comes back
    // unchanged.
    for (const char* directive : {"%d", "%ld", "%i"}) {
        const std::size_t at = format.find(directive);
        if (at != std::string::npos)
            return format.substr(0, at) + std::to_string(code) + format.substr(at + std::strlen(directive));
    }
    return format;
}

// The pointer leads into the parsed document and is valid only as long as that document. Null
// stands for a missing key as well as for a dt that is no object, so callers need one test.
const rapidjson::Value* section(const rapidjson::Value& dt, const char* key) {
    if (!dt.IsObject()) return nullptr;
    const auto it = dt.FindMember(key);
    return it == dt.MemberEnd() ? nullptr : &it->value;
}

// Returns false so that a parser can set the code and leave in one statement.
bool fail(ServerErrorCode& code) {
    code = ServerError::kBadResponse;
    return false;
}

} // namespace

pelrikCommonSvrMgr::pelrikCommonSvrMgr() {
    _appInfo.load();
    // The manager keeps references to both records, so the settings are loaded before it is built.
    // _charge takes hold of it before release() gives up the reference from new; the other way
    // round the object could be gone before it is stored.
    auto* charge = new _chargeManager(_appInfo, _userInfo);
    _charge = charge;
    charge->release();
    // Creating the notice manager here loads the stored offers before any answer can add to them.
    _noticeMgr::getInstance();
}

pelrikCommonSvrMgr::~pelrikCommonSvrMgr() = default;

void pelrikCommonSvrMgr::destroyForTesting() {
    _noticeMgr::destroyForTesting();
    // Asking for an already created instance avoids building a manager just to delete it.
    if (pelrikCommonSvrMgr* m = getInstanceIfCreated()) delete m;
}

void pelrikCommonSvrMgr::setBaseUrl(const std::string& url) { baseUrlOverride() = url; }

std::string pelrikCommonSvrMgr::getBaseUrl() {
    // An empty override counts as none, so setBaseUrl("") goes back to the address from the
    // settings.
    if (!baseUrlOverride().empty()) return baseUrlOverride();
    return qx::AppSettings::getInstance()->getString("server.baseUrl");
}

// The scheme test is case-sensitive and an empty address fails it. Spaces, line breaks and other
// control characters are refused, so the address cannot break up the request line. The loop reads
// unsigned char because bytes from 0x80 up would be negative in a signed char and be refused too.
bool pelrikCommonSvrMgr::isUsableBaseUrl(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    if (url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool pelrikCommonSvrMgr::haveServer() const {
    return isUsableBaseUrl(getBaseUrl()) && PlatformManager::getInstance()->isNetworkAvailable();
}

// Gives "AN=x&CT=1" for two pairs, in the order of params. Nothing is encoded here: a value
// holding "&" or "=" has to be form-encoded by the caller.
std::string pelrikCommonSvrMgr::makeParamsData(const Params& params) {
    std::string body;
    for (const auto& [key, value] : params) {
        if (!body.empty()) body += "&";
        body += key + "=" + value;
    }
    return body;
}

// Each part opens with its own line break and delimiter, and the text ends right after the last
// value, without a closing delimiter. Keys and values go in unchanged.
std::string pelrikCommonSvrMgr::makeParamsDataWithBoundary(const Params& params, const std::string& boundary) {
    std::string body;
    for (const auto& [key, value] : params)
        body += "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + key + "\"\r\n\r\n" + value;
    return body;
}

// Posts params to url and reports through at most one of the two callbacks, either of which may be
// null. Without a network or with an unusable address, error is called before this method returns;
// otherwise the outcome comes with the response.
void pelrikCommonSvrMgr::sendAPI(bool indicator, const std::string& url, const Params& params, SuccessCallback success,
                                 ErrorCallback error) {
    if (!PlatformManager::getInstance()->isNetworkAvailable() || !isUsableBaseUrl(url)) {
        if (error) error(ServerError::kNoNetwork);
        return;
    }
    qx::HttpRequest* request = qx::HttpRequest::create();
    request->setRequestType(qx::HttpRequest::Type::Post);
    request->setUrl(url);
    const std::string body = makeParamsData(params);
    if (!body.empty()) request->setRequestData(body);
    request->setHeaders({"Content-Type: application/x-www-form-urlencoded"});
    request->setMaxResponseBytes(kMaxResponseBytes);
    // The layer is remembered because another one may be current when the response arrives. The
    // captured reference keeps it alive until then, so the block is lifted from the same layer
    // that received it.
    qx::RefPtr<_baseSceneLayer> blocked;
    if (indicator) blocked = _baseSceneLayer::getCurrentLayer();
    if (blocked) blocked->showNoTouch(true, 999999);
    request->setResponseCallback(
        [blocked, success = std::move(success), error = std::move(error)](qx::HttpClient*, qx::HttpResponse* response) {
            // Unblocking comes before all the checks, so that no early return leaves the screen
            // locked.
            if (blocked) blocked->hideNoTouch();
            if (!response->isSucceed()) {
                const long status = response->getResponseCode();
                QX_LOG_WARN(kLog, "request failed: %s", response->getErrorBuffer().c_str());
                // A request can fail although its status says success, for instance when the body
                // could not be taken in. Status 200 is then reported as -1, so it cannot be read
                // as success, while 404 is passed on as 404.
                if (error) error(status >= 200 && status <= 299 ? -1 : status);
                return;
            }
            const std::vector<char>& data = response->getResponseData();
            if (data.empty()) {
                if (error) error(ServerError::kEmptyResponse);
                return;
            }
            rapidjson::Document doc;
            std::string why;
            if (!parseJsonSafely(std::string_view(data.data(), data.size()), doc, &why)) {
                QX_LOG_WARN(kLog, "the answer is not JSON (%s)", why.c_str());
                if (error) error(ServerError::kBadResponse);
                return;
            }
            // An answer can be valid JSON and still be a refusal: "RT" with "ERR" carries the
            // server's own code, which goes to error in place of an HTTP status.
            if (getJsonStringValue(doc, "RT", "") == "ERR") {
                if (error) error(getJsonInt32Value(doc, "code", 0));
                return;
            }
            if (success) success(doc);
        });
    qx::HttpClient::getInstance()->send(request);
}

// Starts the game at once and syncs in the background. done is called before any answer exists, so
// its false with kSuccess means not synchronised yet, not failed; the result of a processed answer
// goes to the sendRunFinished hook. The init hook comes first because runInit already calls other
// hooks.
void pelrikCommonSvrMgr::sendRunInfo(ResultCallback done) {
    appHooks().init();
    if (!haveServer()) {
        runInit(true);
        if (done) done(false, ServerError::kNoNetwork);
        return;
    }
    runInit(true);
    if (done) done(false, ServerError::kSuccess);

    // The second runInit passes false because processRunInfo has already called ready() for this
    // answer. Posting it lets the response callback finish before the game reacts.
    ResultCallback completion = [](bool success, ServerErrorCode code) {
        postToMain([success, code] {
            pelrikCommonSvrMgr::getInstance()->runInit(false);
            appHooks().sendRunFinished(success, code);
        });
    };
    PlatformManager* platform = PlatformManager::getInstance();
    char zone[32];
    // One decimal keeps half-hour zones: 5.5 is sent as "5.5" and 9 as "9.0".
    std::snprintf(zone, sizeof zone, "%.1f", double(platform->getDeviceTimeZone()));
    // Every value is form-encoded: for the plain values this changes nothing, and no value
    // (a country code or language from storage, a host's answer) can add a parameter.
    const Params params = {
        {"AN", URLencode(kProductName)},
        {"CT", "1"},
        {"UTID", std::to_string(std::uint64_t(_userInfo.userId))},
        {"UUID", URLencode(platform->getInstalledUID())},
        {"MNID", std::to_string(std::uint32_t(_userInfo.maxNoticeId))},
        {"OS", URLencode(platform->getDeviceOSNameCode())},
        {"VER", URLencode(platform->getAppVersion())},
        {"MDL", URLencode(platform->getDeviceModel())},
        {"CC", URLencode(_userInfo.countryCode)},
        {"LN", URLencode(_userInfo.chosenLanguage)},
        {"TZ", URLencode(zone)},
    };
    sendAPI(
        true, getBaseUrl() + "/run/", params,
        [completion](const rapidjson::Document& doc) {
            // The manager is looked up again when the answer comes, so the callback holds no
            // pointer to it.
            pelrikCommonSvrMgr::getInstance()->processRunInfo(doc, completion);
        },
        [](long code) {
            QX_LOG_WARN(kLog, "the run report failed (code %ld)", code);
            pelrikCommonSvrMgr::getInstance()->_lastRunError = ServerErrorCode(code);
        });
}

// Takes over one answer. Each step runs only if the ones before it succeeded, and the first
// failure sets the code handed to completion, which is called in both cases.
void pelrikCommonSvrMgr::processRunInfo(const rapidjson::Document& doc, const ResultCallback& completion) {
    ServerErrorCode code = ServerError::kSuccess;
    const rapidjson::Value* found = section(doc, "DT");
    static const rapidjson::Value kNone;
    // Without "DT" the parsers get a JSON null, in which section() finds nothing, so the first one
    // fails with kBadResponse and no special case is needed.
    const rapidjson::Value& dt = found ? *found : kNone;
    bool ok = parse_appInfoData(dt, code) && parseGmt(dt, code);
    // Settings and server time are saved as a pair, before the user part is looked at, so a
    // refusal further on does not lose them.
    if (ok) _appInfo.save();
    ok = ok && parseUserInfo(dt, code);
    // offersEnabled was just set by this same answer. With offers off, a missing list is no error.
    if (ok && _appInfo.offersEnabled) ok = parseNoticeList(dt, code);
    if (ok) {
        _userInfo.syncedThisRun = true;
        // From here on updateNickName accepts a new name, in later runs too, since the flag is
        // stored.
        _userInfo.syncedOnce = true;
        _userInfo.save();
        _lastRunError = ServerError::kSuccess;
    } else {
        QX_LOG_WARN(kLog, "the run report's answer was refused (code %d)", code);
        _lastRunError = code;
    }
    runInit(true);
    completion(ok, code);
}

// Applies the current settings to the running game. It is called at the start and again after an
// answer, and with callReady the ready() hook can therefore come twice in one run.
void pelrikCommonSvrMgr::runInit(bool callReady) {
    // The flag is cleared and saved right after the hook, so the first items are given once. In
    // sendRunInfo this happens before the answer, with the settings loaded from the device.
    if (_userInfo.firstRun) {
        appHooks().setFirstChargeItem(_appInfo.firstRunItems);
        _userInfo.firstRun = false;
        _userInfo.save();
    }
    // Both times were taken at the same moment in parseGmt, so the difference is how far the
    // device's clock was off at the last synchronisation. Converting to double first allows a
    // negative result, and fabs catches a clock that is ahead as well as one that is behind.
    const double difference = double(_appInfo.localSyncTime) - double(_appInfo.serverTime);
    if (_appInfo.clockCheckEnabled && std::fabs(difference) >= kClockCheckSeconds) {
        _charge->resetChargeStart();
        appHooks().localTimeModified();
    } else {
        _charge->startAndStopTimer();
    }
    // Each digit of the setting names an entry from 1 to 3, and its position decides the value:
    // the first gets 4, the second 3, the third 0. "312" sets entry 3 to 4, entry 1 to 3 and entry
    // 2 to 0, giving {3, 0, 4}. An empty setting leaves the default, the same as "123"; other
    // characters are skipped.
    std::array<int, 3> order = {4, 3, 0};
    const std::string& ado = _appInfo.videoAdOrder;
    const int values[3] = {4, 3, 0};
    for (std::size_t i = 0; i < 3 && i < ado.size(); ++i) {
        const int d = ado[i] - '0';
        if (d >= 1 && d <= 3) order[std::size_t(d - 1)] = values[i];
    }
    _adsManager::getInstance()->setVideoAdsPriority(order);
    if (callReady) appHooks().ready();
}

// Sent without blocking the screen and without callbacks: a lost report is neither repeated nor
// shown.
void pelrikCommonSvrMgr::sendAppInstall(const std::string& appId) {
    if (!haveServer()) return;
    sendAPI(false, getBaseUrl() + "/app_install/",
            {{"AN", URLencode(kProductName)},
             {"OS", URLencode(PlatformManager::getInstance()->getDeviceOSNameCode())},
             {"AID", URLencode(appId)}},
            nullptr, nullptr);
}

// Only the default text takes the number in; the named cases have fixed texts.
std::string pelrikCommonSvrMgr::getAlertMsg(ServerErrorCode code) {
    LocalizeManager* texts = LocalizeManager::getInstance();
    switch (code) {
    case ServerError::kLocalTimeChanged:
        return texts->getString("alert_msg_local_time_chenged");
    case ServerError::kNoNetwork:
        return texts->getString("alert_msg_needs_network");
    case ServerError::kNickUsed:
        return texts->getString("alert_msg_nick_other_used");
    case ServerError::kCouponUsed:
        return texts->getString("coupon_already_used_numner");
    case ServerError::kCouponUnusable:
        return texts->getString("coupon_cannot_user_nuber");
    default:
        return formatWithCode(texts->getString("alert_msg_svr_err_Unknown"), code);
    }
}

// With alert set, a failure hands done to the alert's callback instead of calling it here, so the
// caller must not count on done having run on return. Success never shows an alert.
void pelrikCommonSvrMgr::sendCallback(ResultCallback done, bool success, ServerErrorCode code, bool alert) {
    if (!done) return;
    if (alert && !success) {
        const std::string message = getAlertMsg(code);
        if (PlatformManager::getInstance()->showAlert(message, [done, code] { done(false, code); })) return;
        QX_LOG_ERROR(kLog, "%s: %s", kProductName, message.c_str());
        return;
    }
    done(success, code);
}

// The time is required: a missing, refused or zero "gmt" fails the whole answer. The device's time
// is read directly afterwards, because runInit compares the two.
bool pelrikCommonSvrMgr::parseGmt(const rapidjson::Value& dt, ServerErrorCode& code) {
    std::uint64_t gmt = 0;
    if (serverValues::readUint(dt, "gmt", _appInfoData::kMaxServerTime, gmt, "the server's time") != Found::Ok ||
        gmt == 0)
        return fail(code);
    _appInfo.serverTime = gmt;
    _appInfo.localSyncTime = __getLocalGmtTime();
    return true;
}

bool pelrikCommonSvrMgr::parse_appInfoData(const rapidjson::Value& dt, ServerErrorCode& code) {
    const rapidjson::Value* aif = section(dt, "aif");
    if (!aif || !_appInfo.readServerSettings(*aif)) return fail(code);
    return true;
}

// Fails only when "uif" is missing or no object. A refused member is logged and skipped, and the
// rest of the answer still counts. Country code and notice id are taken on their own; id, score,
// nickname and the game's records are taken together or not at all.
bool pelrikCommonSvrMgr::parseUserInfo(const rapidjson::Value& dt, ServerErrorCode& code) {
    const rapidjson::Value* found = section(dt, "uif");
    if (!found || !found->IsObject()) return fail(code);
    const rapidjson::Value& uif = *found;
    const char* w = kFromServer;

    std::string cc;
    if (serverValues::readString(uif, "cc", _userInfoData::kMaxCountryCodeLength, cc, w) == Found::Ok && !cc.empty()) {
        if (!isCountryCode(cc))
            QX_LOG_ERROR(kLog, "%s: \"cc\" is not a country code; refused", w);
        else if (cc != _userInfo.countryCode)
            _userInfo.countryCode = cc;
    }
    std::uint64_t mnid = 0;
    // The notice id only rises, so an older answer cannot lower what the next report sends as
    // "MNID".
    if (serverValues::readUint(uif, "mnid", UINT32_MAX, mnid, w) == Found::Ok && _appInfo.offersEnabled &&
        mnid > _userInfo.maxNoticeId)
        _userInfo.maxNoticeId = std::uint32_t(mnid);

    double sgt = 0;
    const Found savedAt = serverValues::readDouble(uif, "sgt", 0, double(_appInfoData::kMaxServerTime), sgt, w);
    if (savedAt != Found::Ok) return true; // without a save time only the above changes

    // The whole copy is checked before any of it is taken: a refused member keeps the local
    // record whole.
    std::uint64_t utid = 0, scr = 0;
    std::string nick;
    // A missing member is accepted and leaves its zero or empty start value; only a refused one
    // spoils the copy. The reads stand left of && so that all of them run and log their own
    // errors.
    bool copyOk = serverValues::readUint(uif, "utid", UINT64_MAX, utid, w) != Found::Refused;
    copyOk = serverValues::readUint(uif, "scr", UINT64_MAX, scr, w) != Found::Refused && copyOk;
    copyOk =
        serverValues::readString(uif, "nick", _userInfoData::kMaxNickNameLength, nick, w) != Found::Refused && copyOk;
    std::string copies[2];
    const char* copyKeys[2] = {"private", "public"};
    for (int i = 0; i < 2; ++i) {
        const auto it = uif.FindMember(copyKeys[i]);
        if (it == uif.MemberEnd()) continue;
        if (!it->value.IsString() || it->value.GetStringLength() > kMaxInfoCopyBytes) {
            QX_LOG_ERROR(kLog, "%s: \"%s\" is not a text of at most %zu bytes; refused", w, copyKeys[i],
                         kMaxInfoCopyBytes);
            copyOk = false;
            continue;
        }
        copies[i].assign(it->value.GetString(), it->value.GetStringLength());
    }
    if (!copyOk) {
        QX_LOG_ERROR(kLog, "%s: the stored copy is not taken over", w);
        return true;
    }

    // The server's copy wins when nothing was ever saved here, when it is newer, or when it
    // belongs to another user id. For the same user with a local save time of 1000, a copy from
    // 1100 is taken and one from 900 is not.
    bool takeOver = false;
    if (double(_userInfo.saveTime) == 0) {
        // A server time of 0 is replaced by the device's time, so that the record no longer counts
        // as never saved.
        _userInfo.saveTime = sgt != 0 ? sgt : __getLocalGmtTime();
        takeOver = true;
    } else if (sgt > _userInfo.saveTime) {
        _userInfo.saveTime = sgt;
        takeOver = true;
    }
    if (utid != _userInfo.userId) takeOver = true;
    if (!takeOver) return true;
    _userInfo.userId = utid;
    _userInfo.score = scr;
    _userInfo.nickName = nick;
    // The game's records save themselves through the true argument, while the user record is saved
    // later by processRunInfo.
    if (gameInfoRecord* p = _userInfo.publicRecord()) p->resetData(copies[1], true);
    if (gameInfoRecord* p = _userInfo.privateRecord()) p->resetData(copies[0], true);
    return true;
}

// Fails only without an "ntc" array; an unfit entry is skipped and the others are still read.
bool pelrikCommonSvrMgr::parseNoticeList(const rapidjson::Value& dt, ServerErrorCode& code) {
    const rapidjson::Value* ntc = section(dt, "ntc");
    if (!ntc || !ntc->IsArray()) return fail(code);
    const char* w = kNoticesFromServer;
    _noticeMgr* notices = _noticeMgr::getInstance();
    PlatformManager* platform = PlatformManager::getInstance();
    const std::string os = platform->getDeviceOSNameCode();
    bool changed = false;
    for (const rapidjson::Value& e : ntc->GetArray()) {
        if (!e.IsObject()) continue;
        std::uint64_t u = 0;
        std::int64_t n = 0;
        // Raised before the offer is checked, so entries dropped further down count as seen too.
        if (serverValues::readUint(e, "nid", UINT32_MAX, u, w) == Found::Ok && _appInfo.offersEnabled &&
            u > _userInfo.maxNoticeId)
            _userInfo.maxNoticeId = std::uint32_t(u);
        std::string msg, url, aids;
        _noticeReward reward;
        bool ok = serverValues::readString(e, "msg", _noticeMgr::kMaxMessageLength, msg, w) != Found::Refused;
        ok = serverValues::readString(e, "url", _noticeMgr::kMaxUrlLength, url, w) != Found::Refused && ok;
        ok = serverValues::readString(e, "aids", _noticeMgr::kMaxIdListLength, aids, w) != Found::Refused && ok;
        if (serverValues::readInt(e, "rtyp", INT32_MIN, INT32_MAX, n, w) == Found::Refused) ok = false;
        reward.type = std::int32_t(n);
        // u serves several members in turn. Without the reset, a "nid" of 812 could stand in as
        // the amount when "rprc" is missing.
        u = 0;
        if (serverValues::readUint(e, "rprc", _noticeMgr::kMaxRewardAmount, u, w) == Found::Refused) ok = false;
        reward.amount = std::uint32_t(u);
        u = 0;
        if (serverValues::readUint(e, "sday", _noticeItem::kMaxDays, u, w) == Found::Refused) ok = false;
        if (!ok || aids.empty()) continue;
        _noticeItem item(NOTICE_APP_INSTALL, msg, reward, std::uint64_t(__getLocalGmtTime()), std::int32_t(u));
        item.imageUrl = url;
        std::string appId;
        bool matched = false;
        // Each token is an OS code directly followed by an app id, and the first one for this
        // device is used. If the code were "and", "iosa.b|andc.d" would give "c.d". An empty OS
        // code would match every token, so it is excluded.
        for (const std::string& token : StrUtil::componentsSeparatedByString(aids, "|"))
            if (!token.empty() && token.compare(0, os.size(), os) == 0 && !os.empty()) {
                appId = token.substr(os.size());
                matched = true;
                break;
            }
        if (!matched) continue;
        item.appId = appId;
        // A token made up of the OS code alone leaves an empty id and is dropped here.
        if (!_noticeMgr::isAcceptable(item, w) || appId.empty()) continue;
        if (_noticeMgr::hasAppIDs(notices->rewardedList, appId)) continue;
        // An app that is already installed is not offered. Moving its id to the rewarded list
        // makes the check above skip it in later answers.
        if (platform->isAppInstalled(appId)) {
            _noticeMgr::removeAppIDs(notices->waitingList, appId);
            _noticeMgr::addAppIDs(notices->rewardedList, appId);
            changed = true;
            continue;
        }
        const bool needsIcon = item.imageUrl.empty();
        // The icon is requested only for an offer that was really stored. Its address may arrive
        // later, so the callback carries the app id and finds the offer again through the manager.
        if (notices->addItem(item)) {
            changed = true;
            if (needsIcon)
                platform->getAppIconUrl(
                    appId, [appId](const std::string& icon) { _noticeMgr::getInstance()->setImageUrl(appId, icon); });
        }
    }
    // One save after the loop covers all entries, and an answer that changed nothing leaves the
    // file alone.
    if (changed) notices->save();
    return true;
}
