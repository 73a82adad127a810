#pragma once
// The decisions the common library leaves to the game. The library declares and calls these
// hooks; a game derives from this class, overrides the hooks it decides and registers its
// object at start-up (setCurrent). Every hook of the base does nothing, so the library runs
// without a game (its own tests and tools) and a game overrides only what it needs.
#include "_common/online/gameInfoRecord.h"
#include <cstdint>
#include <memory>
#include <string>

class _baseSceneLayer;
class _appInfoData;
class _noticeItem;

class appCustomizeInfo {
public:
    virtual ~appCustomizeInfo() = default;

    // Start of each run report (the server manager's sendRunInfo, before anything is sent):
    // the languages the game offers, its text tables and the alert handler.
    virtual void init() {}
    // The application record has no file yet (or an empty one): the game's defaults.
    virtual void setDefaultAppInfo(_appInfoData& info) {}
    // Start-up may go on (the settings are loaded).
    virtual void ready() {}
    // The run report's background part ended (code: a ServerErrorCode, 0 on success).
    virtual void sendRunFinished(bool success, int code) {}

    // A request needs a busy indicator over layer / no longer needs it.
    virtual void showIndicator(_baseSceneLayer* layer) {}
    virtual void hideIndicator(_baseSceneLayer* layer) {}
    virtual void onApplicationDidEnterBackground() {}
    virtual void onApplicationWillEnterForeground() {}

    // The user's language changes away from / to an ISO code: pictures with text in them.
    virtual void removeLangImageCache(const std::string& code) {}
    virtual void loadLangImageCache(const std::string& code) {}
    // The server's clock and the device's differ by an hour or more.
    virtual void localTimeModified() {}

    // Timed free charges: the first run's count, how many charged items the player holds, one
    // charged item more, and the seconds until the next one (-1 when none is running).
    virtual void setFirstChargeItem(std::uint32_t count) {}
    virtual std::uint32_t getChargeItemValue() { return 0; }
    virtual void addChargedItemOnTime() {}
    virtual void showChargeRemainSecs(int seconds) {}
    // An offered app was found installed after its store page was opened.
    virtual void giveAppInstallReward(const _noticeItem& item, std::uint32_t amount) {}
    // The user record has loaded: sounds to register with SoundManager.
    virtual void initAudioResource() {}
    // The game's own records that the user record carries: its settings (the server's
    // "private" copy) and its public record. Null: the user record carries none.
    virtual std::unique_ptr<gameInfoRecord> makePrivateInfo() { return nullptr; }
    virtual std::unique_ptr<gameInfoRecord> makePublicInfo() { return nullptr; }

    // The registered hooks, or the do-nothing base when none are. Main thread. The reference
    // is valid until the next setCurrent.
    static appCustomizeInfo& current();
    // Registers the game's hooks (at start-up, before the first scene); null goes back to the
    // do-nothing base.
    static void setCurrent(std::shared_ptr<appCustomizeInfo> hooks);
};

// The hooks object the library calls: appCustomizeInfo::current().
inline appCustomizeInfo& appHooks() { return appCustomizeInfo::current(); }
