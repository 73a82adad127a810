#include "game/ui/overlayGameOver.h"
#include "game/flow/GameManager.h"

bool overlayGameOver::init() {
    if (!baseOverlay::init()) return false;
    // The lost game's save file becomes the continue file; the next start shows the menu.
    GameManager* gm = GameManager::getInstance();
    gm->setContinueGameDataFileName(gm->getCurGameDataFileName());
    gm->setCurGameDataFileName("");
    gm->saveAllData();
    return true;
}
