/*
 * Supplies the game's side of the application hooks: languages and text table, alert and busy
 * displays, sounds, default app info and the info records. install makes an instance the current
 * hook object, and the other methods work mostly by passing calls on to singletons. ready depends
 * on the settings having been read, since it applies the language they loaded.
 */
#include "game/flow/gameCustomizeInfo.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/SoundManager.h"
#include "_common/online/_appInfoData.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/flow/mainScene.h"
#include "game/flow/privateInfo.h"
#include "game/flow/publicInfo.h"
#include "game/ui/alertBox.h"
#include "game/ui/uiIndicator.h"
#include <algorithm>

namespace {
constexpr const char* kGameTable = "csv/Common.csv";
constexpr int kAlertDimming = 160;
} // namespace

void gameCustomizeInfo::init() {
    LocalizeManager* texts = LocalizeManager::getInstance();
    // With English, Korean and Japanese, enabled from the start, the ten of the language popup.
    for (PelrikLanguageType language :
         {PelrikLanguageType::Chinese, PelrikLanguageType::Spanish, PelrikLanguageType::Portuguese,
          PelrikLanguageType::Russian, PelrikLanguageType::German, PelrikLanguageType::French,
          PelrikLanguageType::Italian})
        texts->setEnableLanguage(language, true);
    const std::vector<std::string>& tables = texts->getCsvFileNames();
    // The search keeps a repeated init from listing the table twice.
    if (std::find(tables.begin(), tables.end(), kGameTable) == tables.end()) texts->addCsvFileName(kGameTable);

    // The handler captures nothing, so it does not depend on the lifetime of this object.
    PlatformManager::getInstance()->setAlertHandler(
        [](const std::string& message, PlatformManager::Callback continuation) {
            if (alertBox* box = alertBox::create(message, kAlertDimming)) box->addBtn(0, std::move(continuation));
        });
}

// If no settings were read, the loaded language is still its default "auto", and that is what gets
// selected.
void gameCustomizeInfo::ready() {
    GameManager* gm = GameManager::getInstance();
    gm->selectUserLanguage(gm->getLoadedLanguage());
}

void gameCustomizeInfo::showIndicator(_baseSceneLayer*) {
    // Without a main scene the request is dropped, not postponed.
    if (mainScene::_this) uiIndicator::start(true);
}

// Has no scene check, so it may run when showIndicator started nothing.
void gameCustomizeInfo::hideIndicator(_baseSceneLayer*) { uiIndicator::stop(); }

void gameCustomizeInfo::initAudioResource() {
    SoundManager* sound = SoundManager::getInstance();
    // The table drives the registration: a new entry in SoundIds::kAll becomes a normal effect
    // unless its id is kGameBgm.
    for (const SoundIds::Sound& s : SoundIds::kAll) {
        if (s.id == SoundIds::kGameBgm)
            sound->addBgmFile(s.id, s.file, 1.0f);
        else
            sound->addEffectFile(SoundManager::EFFECT_NORMAL, s.id, s.file);
    }
    // Comes after the loop, so that the effects are registered by the time they are preloaded.
    sound->preloadAllEffect(SoundManager::EFFECT_ALL);
}

void gameCustomizeInfo::install() { appCustomizeInfo::setCurrent(std::make_shared<gameCustomizeInfo>()); }

// Overwrites these fields whatever they held; other members of the record, if it has any, keep
// their values.
void gameCustomizeInfo::setDefaultAppInfo(_appInfoData& info) {
    info.currentVersion = "0.0.0";
    info.minimumVersion = "0.0.0";
    info.secondsPerCharge = 600;
    info.maxChargedItems = 10;
    info.firstRunItems = 10;
    info.videoAdOrder = "1234";
    info.adPacingCount = 5;
    info.adPacingMinutes = 5;
    info.adPacingStartCount = 4;
    info.offersEnabled = true;
    info.clockCheckEnabled = false;
    info.noticeOrder = 0;
    info.info.clear();
}

// Each call builds a new record, which the caller owns through the base type.
std::unique_ptr<gameInfoRecord> gameCustomizeInfo::makePrivateInfo() { return std::make_unique<privateInfo>(); }

std::unique_ptr<gameInfoRecord> gameCustomizeInfo::makePublicInfo() { return std::make_unique<publicInfo>(); }
