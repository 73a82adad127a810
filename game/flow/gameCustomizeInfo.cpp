#include "game/flow/gameCustomizeInfo.h"
#include "game/flow/GameManager.h"
#include "game/flow/mainScene.h"
#include "game/ui/uiIndicator.h"

void gameCustomizeInfo::ready() {
    GameManager* gm = GameManager::getInstance();
    gm->selectUserLanguage(gm->getLoadedLanguage());
}

void gameCustomizeInfo::install() { appCustomizeInfo::setCurrent(std::make_shared<gameCustomizeInfo>()); }

void gameCustomizeInfo::showIndicator(_baseSceneLayer*) {
    if (mainScene::_this) uiIndicator::start(true);
}

void gameCustomizeInfo::hideIndicator(_baseSceneLayer*) { uiIndicator::stop(); }
