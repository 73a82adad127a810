#pragma once
// The app-install offers the common server sent, with the waiting list (app ids whose store
// page the player opened) and the rewarded list (apps found installed, never offered
// again), in "mailinfo.dat" in the configuration folder: {"MB":[{"type","msg","url","aids",
// "rw_type","rw_price","time","days"}...],"IDS":{"wait","remove"}} in the form of
// infoFileCodec.h. Id lists are app ids joined by "|".
//
// Items from the server or the file are outside input: an item whose app id is not a package
// id, whose image address is not http(s), or whose values are out of range is dropped with
// one error line. Main thread.
#include "_common/Singleton.h"
#include "_common/online/_noticeItem.h"
#include <string>
#include <vector>

class _noticeMgr : public Singleton<_noticeMgr> {
public:
    static constexpr const char* kFileName = "mailinfo.dat";
    static constexpr std::size_t kMaxItems = 256;
    static constexpr std::size_t kMaxMessageLength = 1024;
    static constexpr std::size_t kMaxUrlLength = 2048;
    static constexpr std::size_t kMaxIdListLength = 64 * 1024;
    static constexpr std::uint32_t kMaxRewardAmount = 1000000;

    // Empties the items, reads the file, keeps the offers still running whose app is not
    // installed, rewards those installed after a wait; saves when anything changed.
    void load();
    // No items: the file is deleted. Otherwise removeItemIfCase(false), then the file.
    bool save();
    // An item with start time 0 gets its days value there. False when an item of the same
    // type and image address is stored (or the list is full); otherwise appended.
    bool addItem(_noticeItem item);
    // The current item (started now when it was not), the others set back to not started.
    // Null without items.
    const _noticeItem* getFirstItem();
    // The current item's app goes on the waiting list; its store page opens.
    void gotoAppInstall();
    bool deleteAt(int index);
    // Deletes items whose app is installed (rewarding those that waited) or whose time ran
    // out, last to first. The number deleted. Not re-entrant (a nested call gives 0).
    int removeItemIfCase(bool saveAfter);
    // The image address of the stored offer of appId that has none yet (the store icon found
    // later); saved. An address that is not http(s) is ignored.
    void setImageUrl(const std::string& appId, const std::string& url);
    // Current index by the application record's notice order (2 random, 1 last, else 0).
    void resetNtcAppIdx();

    static void addAppIDs(std::string& list, const std::string& id);
    static bool hasAppIDs(const std::string& list, const std::string& id);
    static void removeAppIDs(std::string& list, const std::string& id);
    // Whether an item is fit to keep (see the top of the file); where names its source.
    static bool isAcceptable(const _noticeItem& item, const char* where);

    const std::vector<_noticeItem>& items() const { return _items; }
    std::string waitingList, rewardedList;
    int currentIndex() const { return _current; }

    static std::string getFilePath();
    // Tests: a fresh manager loads from the current folder at the next getInstance().
    static void destroyForTesting();

private:
    friend class Singleton<_noticeMgr>;
    _noticeMgr();
    void rewardLater(const _noticeItem& item);
    std::vector<_noticeItem> _items;
    int _current = 0;
    bool _removing = false;
};
