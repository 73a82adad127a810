#include "_common/online/_appInfoData.h"
#include "_common/CipherKeys.h"
#include "_common/JsonUtil.h"
#include "_common/PathManager.h"
#include "_common/appCustomizeInfo.h"
#include "_common/infoFileCodec.h"
#include "_common/online/serverValues.h"
#include "engine/base/Log.h"
#include "engine/platform/SaveGuard.h"

using serverValues::Found;

namespace {

constexpr const char* kFromServer = "the server's application settings";

// Encrypted under the device key: while it exists, a lost installation key is not a first start.
[[maybe_unused]] const bool kRegisteredAsDeviceKeyed = CipherKeys::addDeviceKeyedFile(_appInfoData::kFileName);

template <class T>
void takeUint(const rapidjson::Value& o, const char* key, std::uint64_t max, T& field, T fallback, bool absentKeeps,
              const char* where) {
    std::uint64_t v = 0;
    switch (serverValues::readUint(o, key, max, v, where)) {
    case Found::Ok:
        field = static_cast<T>(v);
        break;
    case Found::Absent:
    case Found::Refused:
        if (!absentKeeps) field = fallback;
        break;
    }
}

// A tamper-resistant field is read and written whole.
void takeUint(const rapidjson::Value& o, const char* key, std::uint64_t max, pelrikSecureType<std::uint32_t>& field,
              std::uint32_t fallback, bool absentKeeps, const char* where) {
    std::uint32_t v = field;
    takeUint(o, key, max, v, fallback, absentKeeps, where);
    field = v;
}

void takeString(const rapidjson::Value& o, const char* key, std::size_t max, std::string& field,
                const std::string& fallback, bool absentKeeps, const char* where) {
    std::string v;
    if (serverValues::readString(o, key, max, v, where) == Found::Ok)
        field = std::move(v);
    else if (!absentKeeps)
        field = fallback;
}

// Only digits: the order is read digit by digit.
bool isAdOrder(const std::string& text) {
    if (text.size() > 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

_appInfoData::_appInfoData() = default;

std::string _appInfoData::getFilePath() { return PathManager::getInstance()->getConfigPath() + kFileName; }

bool _appInfoData::readServerSettings(const rapidjson::Value& aif) {
    if (!aif.IsObject()) return false;
    const char* w = kFromServer;
    takeString(aif, "cver", kMaxVersionLength, currentVersion, "", false, w);
    takeString(aif, "mver", kMaxVersionLength, minimumVersion, "", false, w);
    takeUint(aif, "c_s", kMaxSecondsPerCharge, secondsPerCharge, 0u, false, w);
    takeUint(aif, "c_m", kMaxCount, maxChargedItems, 0u, false, w);
    takeUint(aif, "c_f", kMaxCount, firstRunItems, 0u, false, w);
    takeString(aif, "ado", 8, videoAdOrder, "1234", false, w);
    if (!isAdOrder(videoAdOrder)) {
        QX_LOG_ERROR("server", "%s: \"ado\" is not a string of digits; refused", w);
        videoAdOrder = "1234";
    }
    takeUint(aif, "adc", kMaxCount, adPacingCount, 5u, false, w);
    takeUint(aif, "add", kMaxCount, adPacingMinutes, 5u, false, w);
    takeUint(aif, "ascc", kMaxCount, adPacingStartCount, 4u, false, w);
    std::string flag;
    takeString(aif, "u_rw", 8, flag, "N", false, w);
    offersEnabled = flag == "Y";
    takeString(aif, "u_tc", 8, flag, "N", false, w);
    clockCheckEnabled = flag == "Y";
    std::int64_t order = 0;
    if (serverValues::readInt(aif, "aort", -kMaxNoticeOrder, kMaxNoticeOrder, order, w) != Found::Ok) order = 0;
    noticeOrder = std::int32_t(order);
    takeString(aif, "info", kMaxInfoLength, info, "", false, w);
    return true;
}

void _appInfoData::readFileSettings(const rapidjson::Value& d) {
    if (!d.IsObject()) return;
    const char* w = kFileName;
    std::uint64_t t = serverTime;
    takeUint(d, "svr_gmt", kMaxServerTime, t, t, true, w);
    serverTime = t;
    takeString(d, "cver", kMaxVersionLength, currentVersion, "", true, w);
    takeString(d, "mver", kMaxVersionLength, minimumVersion, "", true, w);
    takeUint(d, "c_s", kMaxSecondsPerCharge, secondsPerCharge, 0u, true, w);
    takeUint(d, "c_m", kMaxCount, maxChargedItems, 0u, true, w);
    takeUint(d, "c_f", kMaxCount, firstRunItems, 0u, true, w);
    std::string order = videoAdOrder;
    takeString(d, "ado", 8, order, order, true, w);
    if (isAdOrder(order)) videoAdOrder = order;
    takeUint(d, "adc", kMaxCount, adPacingCount, 0u, true, w);
    takeUint(d, "add", kMaxCount, adPacingMinutes, 0u, true, w);
    takeUint(d, "ascc", kMaxCount, adPacingStartCount, 0u, true, w);
    // Flags: any number, non-zero meaning true.
    std::int64_t n = 0;
    if (serverValues::readInt(d, "u_rw", INT64_MIN, INT64_MAX, n, w) == Found::Ok) offersEnabled = n != 0;
    if (serverValues::readInt(d, "u_tc", INT64_MIN, INT64_MAX, n, w) == Found::Ok) clockCheckEnabled = n != 0;
    if (serverValues::readInt(d, "aort", -kMaxNoticeOrder, kMaxNoticeOrder, n, w) == Found::Ok)
        noticeOrder = std::int32_t(n);
    takeString(d, "info", kMaxInfoLength, info, info, true, w);
    double local = 0;
    if (serverValues::readDouble(d, "lc_gmt", 0, double(kMaxServerTime), local, w) == Found::Ok) localSyncTime = local;
}

void _appInfoData::load() {
    // Under a UID drawn for this run the file cannot decrypt: it is not damaged, only unread.
    if (CipherKeys::isInstalledUIDForThisRunOnly()) {
        appHooks().setDefaultAppInfo(*this);
        return;
    }
    const std::string path = getFilePath();
    const std::string text = infoFile::readAtStart(path); // a damaged file stops saving
    if (text.empty()) {
        appHooks().setDefaultAppInfo(*this);
        return;
    }
    rapidjson::Document doc;
    std::string why;
    if (!parseJsonSafely(text, doc, &why)) {
        appHooks().setDefaultAppInfo(*this);
        qx::SaveGuard::stopSaving(path, "is not valid JSON (" + why + ")");
        return;
    }
    const rapidjson::Document& read = doc;
    if (read.IsObject())
        if (const auto d = read.FindMember("D"); d != read.MemberEnd()) readFileSettings(d->value);
}

bool _appInfoData::save() const {
    return infoFile::write(getFilePath(), [this](infoFile::Writer& w) {
        w.StartObject();
        w.Key("svr_gmt");
        w.Uint64(serverTime);
        w.Key("cver");
        infoFile::writeString(w, currentVersion);
        w.Key("mver");
        infoFile::writeString(w, minimumVersion);
        w.Key("c_s");
        w.Uint(secondsPerCharge);
        w.Key("c_m");
        w.Uint(maxChargedItems);
        w.Key("c_f");
        w.Uint(firstRunItems);
        w.Key("ado");
        infoFile::writeString(w, videoAdOrder);
        w.Key("adc");
        w.Uint(adPacingCount);
        w.Key("add");
        w.Uint(adPacingMinutes);
        w.Key("ascc");
        w.Uint(adPacingStartCount);
        w.Key("u_rw");
        w.Int(offersEnabled ? 1 : 0);
        w.Key("u_tc");
        w.Int(clockCheckEnabled ? 1 : 0);
        w.Key("aort");
        w.Int(noticeOrder);
        w.Key("info");
        infoFile::writeString(w, info);
        w.Key("lc_gmt");
        w.Double(localSyncTime);
        w.EndObject();
    });
}
