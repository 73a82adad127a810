#pragma once
// The game's answers to the common library's hooks (appCustomizeInfo). The hooks not
// overridden keep the library's do-nothing answers, which are this game's: no install
// rewards, no timed charges (a charge is worth 0), nothing on the background, the run
// report's end, a clock change or a language change of pictures. Coming back to the
// foreground is to drop installed or expired offers once the notices exist.
#include "_common/appCustomizeInfo.h"

class gameCustomizeInfo final : public appCustomizeInfo {
public:
    // Offers the game's ten languages, adds the game's text table "csv/Common.csv" (once) and
    // shows the server's messages in an alert box with an OK button that runs the
    // continuation.
    void init() override;
    // Applies the language setting read from the settings file (GameManager::selectUserLanguage).
    void ready() override;
    // The busy indicator, blocking touches, once the main scene exists; nothing before (the
    // start-up scene shows the splash alone).
    void showIndicator(_baseSceneLayer* layer) override;
    void hideIndicator(_baseSceneLayer* layer) override;
    // The game's music and effects (SoundIds), in the order of the table, all preloaded.
    void initAudioResource() override;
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
