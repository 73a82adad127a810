#pragma once
// What quillix-server keeps, behind one small interface so that the store can move to a
// database server (see README.md). All calls come from the request threads: an
// implementation serialises them itself.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qxserver {

// One run report, as the client sent it.
struct RunReport {
    std::string uuid, os, version, model, country, language, timeZone;
    std::uint64_t userId = 0;
};

// The server's copy of a player.
struct UserRecord {
    std::uint64_t userId = 0;
    std::string country, nickName, privateCopy, publicCopy;
    std::uint64_t score = 0;
    double saveTime = 0; // seconds UTC of the stored copy; 0: none
};

struct Offer {
    std::uint32_t id = 0;
    std::string message, imageUrl, appIds; // appIds: OS code + package id, "|"-separated
    std::int64_t rewardType = 0;
    std::uint32_t rewardAmount = 0, days = 3;
};

class Storage {
public:
    virtual ~Storage() = default;
    // Records the run of an installation and gives its player: the one the report names
    // when it exists and belongs to the installation, else the installation's, else a new one.
    virtual UserRecord recordRun(const RunReport& report) = 0;
    // The application settings ("aif" keys to values as the API sends them).
    virtual std::map<std::string, std::string> appSettings() = 0;
    virtual void setAppSetting(const std::string& key, const std::string& value) = 0;
    // Offers with an id above afterId, in id order.
    virtual std::vector<Offer> offersAfter(std::uint32_t afterId) = 0;
    virtual std::uint32_t maxOfferId() = 0;
    virtual void putOffer(const Offer& offer) = 0;
    virtual void putUser(const UserRecord& user) = 0;
    virtual void recordInstall(const std::string& appId, const std::string& os) = 0;
};

// SQLite in one file; null with why when it cannot be opened.
std::unique_ptr<Storage> openSqliteStorage(const std::string& path, std::string& why);

} // namespace qxserver
