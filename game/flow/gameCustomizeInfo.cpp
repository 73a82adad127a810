/*
 * Registers the game's hooks with the common library and, when called back, selects the loaded
 * language.
 */
#include "game/flow/gameCustomizeInfo.h"
#include "game/flow/GameManager.h"

void gameCustomizeInfo::ready() {
    GameManager* gm = GameManager::getInstance();
    gm->selectUserLanguage(gm->getLoadedLanguage());
}

void gameCustomizeInfo::install() { appCustomizeInfo::setCurrent(std::make_shared<gameCustomizeInfo>()); }
