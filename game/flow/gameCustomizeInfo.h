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
    // The application record before the server has said anything: versions "0.0.0" (the
    // version check passes), a free charge every 600 s up to 10, 10 on the first run, ad
    // order "1234", pacing 5 / 5 min / from the 4th, offers on, clock check off, order 0.
    void setDefaultAppInfo(_appInfoData& info) override;
    // privateInfo and publicInfo.
    std::unique_ptr<gameInfoRecord> makePrivateInfo() override;
    std::unique_ptr<gameInfoRecord> makePublicInfo() override;

    // Registers the game's hooks with the library (AppDelegate at launch; tests that start a
    // scene of the game without it).
    static void install();
};
