/*
 * A menu button that checks the network, then connects to the game service and continues in the
 * callback, ending in a message box or the leaderboards.
 */
#include "game/ui/btnClassRanking.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "game/flow/GameManager.h"
#include "game/ui/alertBox.h"

btnClassRanking* btnClassRanking::create(bool small) { return createWith<btnClassRanking>(small); }

bool btnClassRanking::init(bool small) { return btnClassRound::init("btn_rank", qx::Color3B(255, 255, 192), small); }

void btnClassRanking::onClick() {
    if (!PlatformManager::getInstance()->isNetworkAvailable()) {
        alertBox::showMessage(LocalizeManager::getInstance()->getString("MSG_NEED_NETWORK"));
        return;
    }
    // The callback captures nothing, so it does not depend on this button still existing when the
    // answer comes.
    GameManager::getInstance()->connectGameCenter(true, [](bool signedIn) {
        if (!signedIn) {
            alertBox::showMessage(LocalizeManager::getInstance()->getString("MSG_GC_NEED_CONNECT"));
            return;
        }
        GameManager::getInstance()->sendBestToGameCenter();
        GameManager::getInstance()->showLeaderboards();
    });
}
