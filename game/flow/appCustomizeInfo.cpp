#include "_common/appCustomizeInfo.h"
#include "game/flow/GameManager.h"

appCustomizeInfo& appHooks() {
    static appCustomizeInfo hooks;
    return hooks;
}

// The busy indicator is drawn by the dialogs; until they exist there is nothing to show.
void appCustomizeInfo::showIndicator(_baseSceneLayer*) {}
void appCustomizeInfo::hideIndicator(_baseSceneLayer*) {}
void appCustomizeInfo::onApplicationDidEnterBackground() {}
// Removing installed or expired offers comes with the notices; nothing else happens here.
void appCustomizeInfo::onApplicationWillEnterForeground() {}

void appCustomizeInfo::ready() {
    GameManager* gm = GameManager::getInstance();
    gm->selectUserLanguage(gm->getLoadedLanguage());
}
