#include "game/flow/gameCustomizeInfo.h"
#include "_common/SoundManager.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"

void gameCustomizeInfo::ready() {
    GameManager* gm = GameManager::getInstance();
    gm->selectUserLanguage(gm->getLoadedLanguage());
}

void gameCustomizeInfo::initAudioResource() {
    SoundManager* sound = SoundManager::getInstance();
    for (const SoundIds::Sound& s : SoundIds::kAll) {
        if (s.id == SoundIds::kGameBgm)
            sound->addBgmFile(s.id, s.file, 1.0f);
        else
            sound->addEffectFile(SoundManager::EFFECT_NORMAL, s.id, s.file);
    }
    sound->preloadAllEffect(SoundManager::EFFECT_ALL);
}

void gameCustomizeInfo::install() { appCustomizeInfo::setCurrent(std::make_shared<gameCustomizeInfo>()); }
