#pragma once
// The game's answers to the common library's hooks (appCustomizeInfo). The hooks not
// overridden keep the library's do-nothing answers: the busy indicator is drawn by the
// dialogs, which do not exist yet, and nothing happens on going to the background or coming
// back until the notices (removing installed or expired offers) exist.
#include "_common/appCustomizeInfo.h"

class gameCustomizeInfo final : public appCustomizeInfo {
public:
    // Applies the language setting read from the settings file (GameManager::selectUserLanguage).
    void ready() override;
    // The game's music and effects (SoundIds), in the order of the table, all preloaded.
    void initAudioResource() override;

    // Registers the game's hooks with the library (AppDelegate at launch; tests that start a
    // scene of the game without it).
    static void install();
};
