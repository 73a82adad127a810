#pragma once
// The game's answers to the common library's hooks (appCustomizeInfo). The hooks not
// overridden keep the library's do-nothing answers: nothing happens on going to the
// background or coming back until the notices (removing installed or expired offers) exist.
#include "_common/appCustomizeInfo.h"

class gameCustomizeInfo final : public appCustomizeInfo {
public:
    // Applies the language setting read from the settings file (GameManager::selectUserLanguage).
    void ready() override;
    // The busy indicator (uiIndicator, blocking touches) once the main scene exists; before
    // that, during the start-up scene, nothing is shown.
    void showIndicator(_baseSceneLayer* layer) override;
    void hideIndicator(_baseSceneLayer* layer) override;

    // Registers the game's hooks with the library (AppDelegate at launch; tests that start a
    // scene of the game without it).
    static void install();
};
