#pragma once
// The game's answers to the common library's hooks. The library declares and calls these;
// the game defines them (game/flow/appCustomizeInfo.cpp).
#include <string>

class _baseSceneLayer;

class appCustomizeInfo {
public:
    // A request needs a busy indicator over layer / no longer needs it.
    void showIndicator(_baseSceneLayer* layer);
    void hideIndicator(_baseSceneLayer* layer);
    void onApplicationDidEnterBackground();
    void onApplicationWillEnterForeground();
    // Start-up may go on (the settings are loaded): applies the language setting read from
    // the settings file (GameManager::selectUserLanguage).
    void ready();
};

// The hooks object the library calls (one per process).
appCustomizeInfo& appHooks();
