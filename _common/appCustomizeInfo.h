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

    // A request needs a busy indicator over layer / no longer needs it.
    virtual void showIndicator(_baseSceneLayer* layer) {}
    virtual void hideIndicator(_baseSceneLayer* layer) {}
    virtual void onApplicationDidEnterBackground() {}
    virtual void onApplicationWillEnterForeground() {}
    // Start-up may go on (the settings are loaded).
    virtual void ready() {}

    // --- the common server client and its records ------------------------------------------
    // At the start of each run report (before anything is sent).
    virtual void init() {}
    // The run report's background part ended (success, error code).
    virtual void sendRunFinished(bool success, int code) {}
    // The server's clock and the device's differ by an hour or more.
    virtual void localTimeModified() {}
    // The first run grants this many charged items.
    virtual void setFirstChargeItem(std::uint32_t count) {}
    // How many charged items the player holds now.
    virtual std::uint32_t getChargeItemValue() { return 0; }
    // One charged item more (the timed free charges).
    virtual void addChargedItemOnTime() {}
    // Seconds until the next free charge, -1 when none is running.
    virtual void showChargeRemainSecs(int seconds) {}
    // An offered app was found installed after its store page was opened.
    virtual void giveAppInstallReward(const _noticeItem& item, std::uint32_t amount) {}
    // The language changes away from / to code.
    virtual void removeLangImageCache(const std::string& code) {}
    virtual void loadLangImageCache(const std::string& code) {}
    // The application record has no file yet (or an empty one): the game's defaults.
    virtual void setDefaultAppInfo(_appInfoData& info) {}
    // The user record has loaded: sounds to register.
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
