#pragma once
// The client of the common game server. Once per launch it reports the installation (the run
// report, "/run/") and takes from one answer the application settings, the server time, the
// user record and the app-install offers; it also reports an offered app as installed
// ("/app_install/"). It owns the records that keep the results and applies some at once:
// the timed free charges, the clock check and the video-ad order.
//
// Requests are form-encoded POSTs through the engine's HTTP client to the base URL (the
// setting "server.baseUrl", or setBaseUrl for this run) followed by the endpoint. An empty
// base URL means no server: every request fails as without network. Answers are outside
// input: at most kMaxResponseBytes, parsed with the safe parser, every value range-checked
// (serverValues.h) before it reaches a record.
//
// Main thread; every callback runs on the main thread.
#include "_common/Singleton.h"
#include "_common/online/ServerErrorCode.h"
#include "_common/online/_appInfoData.h"
#include "_common/online/_userInfoData.h"
#include "engine/base/RefPtr.h"
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <rapidjson/document.h>
#include <string>

class _chargeManager;

class pelrikCommonSvrMgr : public Singleton<pelrikCommonSvrMgr> {
public:
    using Params = std::map<std::string, std::string>;
    using SuccessCallback = std::function<void(const rapidjson::Document&)>;
    using ErrorCallback = std::function<void(long)>;
    using ResultCallback = std::function<void(bool success, ServerErrorCode code)>;

    static constexpr const char* kProductName = "Quillix";
    static constexpr std::uint64_t kMaxResponseBytes = 1u << 20;
    // A "private" or "public" copy larger than this is not taken over.
    static constexpr std::size_t kMaxInfoCopyBytes = 256u * 1024u;
    static constexpr double kClockCheckSeconds = 3600;

    // Posts params to url. No network: error(10000) at once, nothing sent. A failed transfer:
    // error(HTTP status, or -1 when no status came back or the status was 2xx); an empty body
    // 6000; not JSON 5000; {"RT":"ERR"}: its "code" (0 when absent). Otherwise success(doc).
    // indicator: the current scene layer blocks touches with the busy indicator meanwhile.
    void sendAPI(bool indicator, const std::string& url, const Params& params, SuccessCallback success,
                 ErrorCallback error);
    // key=value pairs joined by "&", values as they are; "" for none.
    static std::string makeParamsData(const Params& params);
    // The multipart form of the same pairs (no closing boundary).
    static std::string makeParamsDataWithBoundary(const Params& params, const std::string& boundary);

    // The run report. done gets (false, 10000) without network, else (false, 0), before this
    // returns: start-up never waits. The answer is processed in the background; then, on a
    // following frame, runInit(false) and appCustomizeInfo's sendRunFinished. A failed report
    // ends there (logged; getLastRunError tells the code).
    void sendRunInfo(ResultCallback done);
    // Applies the stored values: first-run items, clock check, video-ad order; then ready()
    // when callReady.
    void runInit(bool callReady);
    // Reports an offered app as installed (with network; no answer expected).
    void sendAppInstall(const std::string& appId);
    // Hands a result to done; with alert and a failure the player sees getAlertMsg(code)
    // first (through the platform bridge's alert handler; without one the message is logged
    // and done is not called).
    void sendCallback(ResultCallback done, bool success, ServerErrorCode code, bool alert);
    static std::string getAlertMsg(ServerErrorCode code);

    // Readers of the answer's data object "DT". False with code 5000 when their section is
    // missing or refused.
    bool parseGmt(const rapidjson::Value& dt, ServerErrorCode& code);
    bool parse_appInfoData(const rapidjson::Value& dt, ServerErrorCode& code);
    bool parseUserInfo(const rapidjson::Value& dt, ServerErrorCode& code);
    bool parseNoticeList(const rapidjson::Value& dt, ServerErrorCode& code);

    _appInfoData& getAppInfo() { return _appInfo; }
    _userInfoData& getUserInfo() { return _userInfo; }
    _chargeManager& getChargeManager() { return *_charge; }

    // Whether the server answered in this run (its versions are then known).
    bool isSyncedThisRun() const { return _userInfo.syncedThisRun; }
    const std::string& getAppCurrentVersion() const { return _appInfo.currentVersion; }
    const std::string& getAppMinimumVersion() const { return _appInfo.minimumVersion; }
    // The code of the last failed run report (0 while none failed).
    ServerErrorCode getLastRunError() const { return _lastRunError; }

    // The base URL for this run instead of the setting ("" goes back to the setting).
    static void setBaseUrl(const std::string& url);
    static std::string getBaseUrl();
    // Whether url may be used as a base URL: http:// or https:// and no control characters.
    static bool isUsableBaseUrl(const std::string& url);

    // Tests: the next getInstance() builds the manager (and the notice manager) anew from the
    // current folder and settings.
    static void destroyForTesting();

private:
    friend class Singleton<pelrikCommonSvrMgr>;
    pelrikCommonSvrMgr();
    ~pelrikCommonSvrMgr() override;
    bool haveServer() const;
    void processRunInfo(const rapidjson::Document& doc, const ResultCallback& completion);

    _appInfoData _appInfo;
    _userInfoData _userInfo;
    qx::RefPtr<_chargeManager> _charge;
    ServerErrorCode _lastRunError = ServerError::kSuccess;
};
