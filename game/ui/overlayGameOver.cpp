#include "game/ui/overlayGameOver.h"
#include "game/flow/GameManager.h"
#include "game/gameLayer.h"

bool overlayGameOver::init() {
    if (!baseOverlay::init()) return false;
    // The lost game's save file becomes the continue file; the next start shows the menu. The
    // turn end that lost the game has done so already, in the save of that turn.
    GameManager* gm = GameManager::getInstance();
    const gameLayer* field = gm->getGameLayer();
    if (!field || !field->isLossSaved()) gm->handOffLostGame();
    return true;
}
