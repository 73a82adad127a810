#pragma once
// The decisions the common library leaves to the game. The library declares and calls these
// hooks; a game derives from this class, overrides the hooks it decides and registers its
// object at start-up (setCurrent). Every hook of the base does nothing, so the library runs
// without a game (its own tests and tools) and a game overrides only what it needs.
#include <memory>

class _baseSceneLayer;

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
