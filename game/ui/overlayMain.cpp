#include "game/ui/overlayMain.h"
#include "_common/LocalizeManager.h"
#include "_common/SoundManager.h"
#include "_common/StrUtil.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/btnClassRanking.h"
#include "game/ui/btnClassSetting.h"
#include "game/ui/btnClassSkin.h"
#include "game/ui/uiFontLabel.h"

using namespace qx;

bool overlayMain::init() {
    if (!baseOverlay::init()) return false;
    GameManager* gm = GameManager::getInstance();
    const Size win = gm->getWinSize();
    if (Sprite* logo = Sprite::createWithSpriteFrameName("quillix")) {
        logo->setPosition(win.width / 2, win.height / 2 + 260);
        addChild(logo, 10);
    }
    if (gm->getHighScore() > 0) {
        if (uiFontLabel* best = uiFontLabel::create(uiFontLabel::TYPE_6)) {
            best->setNumber(gm->getHighScore(), false);
            best->setPosition(win.width / 2, win.height / 2 + 80);
            addChild(best, 10);
        }
    }
    Label* hint = LabelFactory::create(LocalizeManager::getInstance()->getString("TEXT_PLAY"), gm->getFontSize(40),
                                       TextHAlignment::Center);
    if (hint) {
        hint->setColor(Color3B(240, 240, 240));
        hint->setPosition(win.width / 2, win.height / 2 - 120);
        hint->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.8f, 90), FadeTo::create(0.8f, 255))));
        addChild(hint, 10);
    }
    // The bottom row; the buttons take their own touches.
    const float rowY = win.height / 2 - 310;
    const std::pair<spriteButton*, float> row[] = {{btnClassSetting::create(false), win.width / 2 - 200},
                                                   {btnClassSkin::create(false), win.width / 2},
                                                   {btnClassRanking::create(false), win.width / 2 + 200}};
    for (auto [button, x] : row)
        if (button) {
            button->setPosition(x, rowY);
            addChild(button, 5000);
        }
    // A tap anywhere else: the touch is not swallowed, so whatever lies below still sees it.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this](Touch*, Event*) { onPlay(); };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void overlayMain::onPlay() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    GameManager* gm = GameManager::getInstance();
    gm->setGameContinueMode(false);
    gm->startGame(-1, "");
}

Vec2 overlayMain::getPlayButtonPosition() const {
    const Size win = GameManager::getInstance()->getWinSize();
    return {win.width / 2, win.height / 2 - 120};
}
