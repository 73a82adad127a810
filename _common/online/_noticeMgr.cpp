#include "_common/online/_noticeMgr.h"
#include "_common/CipherKeys.h"
#include "_common/JsonUtil.h"
#include "_common/PathManager.h"
#include "_common/PlatformManager.h"
#include "_common/StrUtil.h"
#include "_common/TimeUtil.h"
#include "_common/appCustomizeInfo.h"
#include "_common/infoFileCodec.h"
#include "_common/online/pelrikCommonSvrMgr.h"
#include "_common/online/serverValues.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include <algorithm>

using serverValues::Found;

namespace {

constexpr const char* kLog = "server";

[[maybe_unused]] const bool kRegisteredAsDeviceKeyed = CipherKeys::addDeviceKeyedFile(_noticeMgr::kFileName);

bool isHttpUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// One stored item, or false (logged) when it cannot be kept.
bool readItem(const rapidjson::Value& o, _noticeItem& item) {
    const char* w = _noticeMgr::kFileName;
    if (!o.IsObject()) return false;
    std::int64_t n = 0;
    std::uint64_t u = 0;
    if (serverValues::readInt(o, "type", INT32_MIN, INT32_MAX, n, w) != Found::Ok) return false;
    item.type = std::int32_t(n);
    if (serverValues::readString(o, "msg", _noticeMgr::kMaxMessageLength, item.message, w) == Found::Refused)
        return false;
    if (serverValues::readString(o, "url", _noticeMgr::kMaxUrlLength, item.imageUrl, w) == Found::Refused) return false;
    if (serverValues::readString(o, "aids", 255, item.appId, w) == Found::Refused) return false;
    if (serverValues::readInt(o, "rw_type", INT32_MIN, INT32_MAX, n, w) == Found::Ok)
        item.reward.type = std::int32_t(n);
    if (serverValues::readUint(o, "rw_price", _noticeMgr::kMaxRewardAmount, u, w) == Found::Ok)
        item.reward.amount = std::uint32_t(u);
    if (serverValues::readUint(o, "time", 253402300799ull, u, w) == Found::Ok) item.startTime = u;
    if (serverValues::readInt(o, "days", 0, _noticeItem::kMaxDays, n, w) == Found::Ok) item.days = std::int32_t(n);
    return _noticeMgr::isAcceptable(item, w);
}

std::string readList(const rapidjson::Value& ids, const char* key) {
    std::string list;
    if (serverValues::readString(ids, key, _noticeMgr::kMaxIdListLength, list, _noticeMgr::kFileName) != Found::Ok)
        return "";
    return list;
}

} // namespace

_noticeMgr::_noticeMgr() { load(); }

std::string _noticeMgr::getFilePath() { return PathManager::getInstance()->getConfigPath() + kFileName; }

void _noticeMgr::destroyForTesting() {
    if (_noticeMgr* m = getInstanceIfCreated()) delete m;
}

bool _noticeMgr::isAcceptable(const _noticeItem& item, const char* where) {
    const char* why = nullptr;
    if (!item.appId.empty() && !PlatformManager::isValidPackageId(item.appId))
        why = "names an app id that is not a package id";
    else if (!item.imageUrl.empty() && !isHttpUrl(item.imageUrl))
        why = "has an image address that is not http or https";
    else if (item.days < 0 || item.days > _noticeItem::kMaxDays)
        why = "runs for a number of days out of range";
    if (!why) return true;
    QX_LOG_ERROR(kLog, "%s: an offer %s; dropped", where, why);
    return false;
}

void _noticeMgr::load() {
    _items.clear();
    _current = 0;
    waitingList.clear();
    rewardedList.clear();
    if (CipherKeys::isInstalledUIDForThisRunOnly()) return;
    const std::string path = getFilePath();
    const std::string text = infoFile::readAtStart(path); // a damaged file stops saving
    if (text.empty()) return;
    rapidjson::Document doc;
    std::string why;
    if (!parseJsonSafely(text, doc, &why) || !doc.IsObject()) {
        qx::SaveGuard::stopSaving(path, why.empty() ? "is not a JSON object" : "is not valid JSON (" + why + ")");
        return;
    }
    const rapidjson::Document& read = doc;
    if (const auto ids = read.FindMember("IDS"); ids != read.MemberEnd() && ids->value.IsObject()) {
        waitingList = readList(ids->value, "wait");
        rewardedList = readList(ids->value, "remove");
    }
    bool changed = false;
    const auto mb = read.FindMember("MB");
    if (mb != read.MemberEnd() && mb->value.IsArray()) {
        PlatformManager* platform = PlatformManager::getInstance();
        for (const rapidjson::Value& o : mb->value.GetArray()) {
            _noticeItem item;
            if (!readItem(o, item) || item.appId.empty() || item.getRemainSec() <= 0) {
                changed = true;
                continue;
            }
            if (!platform->isAppInstalled(item.appId)) {
                if (!addItem(item)) changed = true;
                continue;
            }
            changed = true;
            if (hasAppIDs(waitingList, item.appId)) {
                removeAppIDs(waitingList, item.appId);
                addAppIDs(rewardedList, item.appId);
                pelrikCommonSvrMgr::getInstance()->sendAppInstall(item.appId);
                rewardLater(item);
            }
        }
    }
    if (changed) save();
}

void _noticeMgr::rewardLater(const _noticeItem& item) {
    qx::Engine::getInstance()->getMainThreadQueue()->post(
        [item] { appHooks().giveAppInstallReward(item, item.reward.amount); });
}

bool _noticeMgr::save() {
    const std::string path = getFilePath();
    if (_items.empty()) return qx::FileUtils::getInstance()->removeFile(path);
    removeItemIfCase(false);
    return infoFile::writeObject(path, [this](infoFile::Writer& w) {
        w.Key("MB");
        w.StartArray();
        for (const _noticeItem& item : _items) {
            w.StartObject();
            w.Key("type");
            w.Int(item.type);
            w.Key("msg");
            infoFile::writeString(w, item.message);
            w.Key("url");
            infoFile::writeString(w, item.imageUrl);
            w.Key("aids");
            infoFile::writeString(w, item.appId);
            w.Key("rw_type");
            w.Int(item.reward.type);
            w.Key("rw_price");
            w.Uint(item.reward.amount);
            w.Key("time");
            w.Uint64(item.startTime);
            w.Key("days");
            w.Int(item.days);
            w.EndObject();
        }
        w.EndArray();
        w.Key("IDS");
        w.StartObject();
        w.Key("wait");
        infoFile::writeString(w, waitingList);
        w.Key("remove");
        infoFile::writeString(w, rewardedList);
        w.EndObject();
    });
}

bool _noticeMgr::addItem(_noticeItem item) {
    if (item.startTime == 0) item.startTime = item.days > 0 ? std::uint64_t(item.days) : 0;
    for (const _noticeItem& stored : _items)
        if (stored.type == item.type && stored.imageUrl == item.imageUrl) return false;
    if (_items.size() >= kMaxItems) return false;
    _items.push_back(std::move(item));
    resetNtcAppIdx();
    return true;
}

void _noticeMgr::resetNtcAppIdx() {
    _current = 0;
    if (_items.empty()) return;
    const int order = pelrikCommonSvrMgr::getInstance()->getAppInfo().noticeOrder;
    if (order == 2)
        _current = int(qx::random32Uniform(std::uint32_t(_items.size())));
    else if (order == 1)
        _current = int(_items.size()) - 1;
}

const _noticeItem* _noticeMgr::getFirstItem() {
    if (_items.empty()) return nullptr;
    if (_current < 0 || _current >= int(_items.size())) _current = 0;
    bool changed = false;
    for (int i = 0; i < int(_items.size()); ++i) {
        _noticeItem& item = _items[std::size_t(i)];
        if (i == _current) {
            if (!item.isStarted()) {
                item.startTime = std::uint64_t(__getLocalGmtTime());
                changed = true;
            }
        } else if (item.startTime != std::uint64_t(std::max(item.days, 0))) {
            item.startTime = std::uint64_t(std::max(item.days, 0));
            changed = true;
        }
    }
    if (changed) save();
    // save() may have dropped items whose time ran out.
    if (_items.empty()) return nullptr;
    if (_current >= int(_items.size())) _current = 0;
    return &_items[std::size_t(_current)];
}

void _noticeMgr::gotoAppInstall() {
    if (_items.empty()) return;
    const std::string id = _items[std::size_t(std::clamp(_current, 0, int(_items.size()) - 1))].appId;
    addAppIDs(waitingList, id);
    save();
    PlatformManager::getInstance()->runAppStore(id);
}

bool _noticeMgr::deleteAt(int index) {
    if (index < 0 || index >= int(_items.size())) return false;
    const _noticeItem target = _items[std::size_t(index)];
    for (auto it = _items.begin(); it != _items.end(); ++it) {
        if (it->type != target.type || it->appId != target.appId) continue;
        _items.erase(it);
        resetNtcAppIdx();
        return true;
    }
    return false;
}

int _noticeMgr::removeItemIfCase(bool saveAfter) {
    if (_removing) return 0;
    _removing = true;
    int removed = 0;
    PlatformManager* platform = PlatformManager::getInstance();
    for (int i = int(_items.size()) - 1; i >= 0; --i) {
        const _noticeItem item = _items[std::size_t(i)];
        if (!item.appId.empty() && platform->isAppInstalled(item.appId)) {
            deleteAt(i);
            ++removed;
            if (hasAppIDs(waitingList, item.appId)) {
                removeAppIDs(waitingList, item.appId);
                addAppIDs(rewardedList, item.appId);
                pelrikCommonSvrMgr::getInstance()->sendAppInstall(item.appId);
                appHooks().giveAppInstallReward(item, item.reward.amount);
            }
        } else if (item.getRemainSec() <= 0) {
            deleteAt(i);
            ++removed;
        }
    }
    _removing = false;
    if (saveAfter && removed > 0) save();
    return removed;
}

void _noticeMgr::setImageUrl(const std::string& appId, const std::string& url) {
    if (url.empty() || url.size() > kMaxUrlLength || !isHttpUrl(url)) return;
    for (_noticeItem& item : _items)
        if (item.appId == appId && item.imageUrl.empty()) {
            item.imageUrl = url;
            save();
            return;
        }
}

void _noticeMgr::addAppIDs(std::string& list, const std::string& id) {
    if (hasAppIDs(list, id)) return;
    if (!list.empty()) list += "|";
    list += id;
}

bool _noticeMgr::hasAppIDs(const std::string& list, const std::string& id) {
    for (const std::string& token : StrUtil::componentsSeparatedByString(list, "|"))
        if (token == id) return true;
    return false;
}

void _noticeMgr::removeAppIDs(std::string& list, const std::string& id) {
    std::string rebuilt;
    for (const std::string& token : StrUtil::componentsSeparatedByString(list, "|"))
        if (token != id) {
            if (!rebuilt.empty()) rebuilt += "|";
            rebuilt += token;
        }
    list = rebuilt;
}
