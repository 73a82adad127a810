#include "game/ui/overlayGameOver.h"
#include "_common/SoundManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/gameLayer.h"

using namespace qx;

bool overlayGameOver::init() {
    if (!baseOverlay::init()) return false;
    // The lost game's save file becomes the continue file; the next start shows the menu. The
    // turn end that lost the game has done so already, in the save of that turn.
    GameManager* gm = GameManager::getInstance();
    const gameLayer* field = gm->getGameLayer();
    if (!field || !field->isLossSaved()) gm->handOffLostGame();
    // A moment to see the result first: a tap that was meant for the last turn does not leave.
    runAction(Sequence::create(DelayTime::create(kReadySeconds), CallFunc::create([this] { ready(); })));
    return true;
}

void overlayGameOver::ready() {
    if (_ready) return;
    _ready = true;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this](Touch*, Event*) { leave(); };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void overlayGameOver::leave() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    // Destroys this overlay: nothing of it is used after the change.
    GameManager::getInstance()->changeScene(SCENE_MAIN, false);
}
