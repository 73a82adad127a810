#pragma once
// The decisions the common library leaves to the game. The library declares and calls these
// hooks; a game derives from this class, overrides the hooks it decides and registers its
// object at start-up (setCurrent). Every hook of the base does nothing, so the library runs
// without a game (its own tests and tools) and a game overrides only what it needs.
#include <memory>
#include <string>

class _baseSceneLayer;

class appCustomizeInfo {
public:
    virtual ~appCustomizeInfo() = default;

    // Start of the run report (the server manager's sendRunInfo): the languages the game
    // offers, its text tables and the alert handler, before the first text is asked for.
    virtual void init() {}
    // The application record has no file (first start): fill it with the game's defaults.
    virtual void setDefaultAppInfo() {}
    // Start-up may go on (the settings are loaded).
    virtual void ready() {}
    // The run report ended (code: a ServerErrorCode, 0 on success).
    virtual void sendRunFinished(bool success, int code) {}

    // A request needs a busy indicator over layer / no longer needs it.
    virtual void showIndicator(_baseSceneLayer* layer) {}
    virtual void hideIndicator(_baseSceneLayer* layer) {}
    virtual void onApplicationDidEnterBackground() {}
    virtual void onApplicationWillEnterForeground() {}

    // The user's language changes from / to an ISO code: pictures with text in them.
    virtual void removeLangImageCache(const std::string& languageCode) {}
    virtual void loadLangImageCache(const std::string& languageCode) {}
    // The device clock differs from the server's by an hour or more.
    virtual void localTimeModified() {}

    // Timed free charges: the first run's count, the value of one charge, a charge that came
    // due, and the seconds left until the next one.
    virtual void setFirstChargeItem(int count) {}
    virtual int getChargeItemValue() { return 0; }
    virtual void addChargedItemOnTime() {}
    virtual void showChargeRemainSecs(long long seconds) {}
    // An app that a notice offered was found installed: its reward (item kind and amount).
    virtual void giveAppInstallReward(int item, int amount) {}
    // Registers the app's sounds with SoundManager (once the settings are loaded).
    virtual void initAudioResource() {}

    // The registered hooks, or the do-nothing base when none are. Main thread. The reference
    // is valid until the next setCurrent.
    static appCustomizeInfo& current();
    // Registers the game's hooks (at start-up, before the first scene); null goes back to the
    // do-nothing base.
    static void setCurrent(std::shared_ptr<appCustomizeInfo> hooks);
};

// The hooks object the library calls: appCustomizeInfo::current().
inline appCustomizeInfo& appHooks() { return appCustomizeInfo::current(); }
