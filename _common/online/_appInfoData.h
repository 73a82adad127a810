#pragma once
// The application record: what the common server last said about the app (versions, timed
// free charges, ad pacing, offers, clock check), kept in "appinfo.dat" in the configuration
// folder: {"D":{"svr_gmt","cver","mver","c_s","c_m","c_f","ado","adc","add","ascc","u_rw",
// "u_tc","aort","info","lc_gmt"}} in the form of infoFileCodec.h (numbers as numbers, the two
// flags as 0/1).
//
// Values come from outside (the server, or a file that may have been edited), so both go
// through the same checks: a value of the wrong kind or outside its range is refused (one
// error line naming the key) and the field keeps its value (file) or takes the table's
// default (server). Main thread.
#include "_common/pelrikSecureDouble.h"
#include "_common/pelrikSecureType.h"
#include <cstdint>
#include <rapidjson/document.h>
#include <string>

class _appInfoData {
public:
    static constexpr const char* kFileName = "appinfo.dat";
    // Limits of what is taken from outside.
    static constexpr std::size_t kMaxVersionLength = 32;
    static constexpr std::size_t kMaxInfoLength = 4096;
    static constexpr std::uint32_t kMaxSecondsPerCharge = 30u * 86400u;
    static constexpr std::uint32_t kMaxCount = 100000;
    static constexpr std::int32_t kMaxNoticeOrder = 1000000;
    // Server times are seconds since 1970: up to the year 10000.
    static constexpr std::uint64_t kMaxServerTime = 253402300799ull;

    _appInfoData();

    // Reads the file. Missing or empty (decrypting to nothing): appCustomizeInfo's
    // setDefaultAppInfo instead. Present but unreadable or not JSON: the defaults too, and
    // saving stops (SaveGuard) so that the file is never replaced.
    void load();
    // False when the file could not be written (one error line).
    bool save() const;
    // The file's full path (creates the configuration folder when missing).
    static std::string getFilePath();

    // Takes the server's "aif" object: every key, absent ones as their defaults. False (and
    // nothing changed) when aif is not an object.
    bool readServerSettings(const rapidjson::Value& aif);
    // Takes the keys present in a file's "D" object; others keep their value.
    void readFileSettings(const rapidjson::Value& d);

    // Fields (defaults of a record that has heard nothing).
    std::uint64_t serverTime = 0; // seconds UTC
    std::string currentVersion, minimumVersion;
    pelrikSecureType<std::uint32_t> secondsPerCharge{0};
    pelrikSecureType<std::uint32_t> maxChargedItems{0};
    pelrikSecureType<std::uint32_t> firstRunItems{0};
    std::string videoAdOrder = "1234";
    pelrikSecureType<std::uint32_t> adPacingCount{5};
    pelrikSecureType<std::uint32_t> adPacingMinutes{5};
    pelrikSecureType<std::uint32_t> adPacingStartCount{4};
    pelrikSecureType<bool> offersEnabled{true};
    pelrikSecureType<bool> clockCheckEnabled{false};
    pelrikSecureType<std::int32_t> noticeOrder{0};
    std::string info;
    pelrikSecureDouble localSyncTime{0}; // device UTC seconds when the server time arrived
};
