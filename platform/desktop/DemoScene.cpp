#include "platform/desktop/DemoScene.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseSineOut.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TintTo.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include <cstdio>

namespace qx::desktop {

namespace {

constexpr const char* kAtlas = "image/game_img.plist";
constexpr const char* kNumberFont = "fonts/PT_Caption.fnt";
constexpr float kBlockSize = 76;   // points; box_11 is scaled up to this
constexpr float kBallScale = 0.6f; // ball frames are 100 x 100
constexpr int kMarkerZ = 100;

// Block colours from warm (many hits left) to cool (few), as the game tints its blocks.
const Color3B kBlockColors[] = {{242, 84, 104}, {250, 160, 60}, {246, 214, 72}, {90, 204, 134}, {74, 158, 246}};
const int kBlockNumbers[] = {105, 48, 27, 12, 3};

} // namespace

DemoScene* DemoScene::create() { return createWith<DemoScene>(); }

bool DemoScene::init() {
    if (!Scene::init()) return false;
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlas)) {
        QX_LOG_ERROR("demo", "cannot load the atlas %s", kAtlas);
        return false;
    }
    const Size area = getContentSize();

    addChild(ColorLayer::create(Color4B(22, 24, 38, 255)), -10);

    if (Label* title = Label::createWithSystemFont("Quillix engine demo", "Arial", 44)) {
        title->setPosition(area.width / 2, area.height - 90);
        title->setColor(Color3B(236, 240, 255));
        addChild(title);
    }

    addBlocks(area.height - 170);
    addBalls(area.height * 0.40f);

    if (Label* hint = Label::createWithSystemFont("tap or drag anywhere  -  Esc quits", "Arial", 24)) {
        hint->setPosition(area.width / 2, 40);
        hint->setColor(Color3B(140, 146, 176));
        addChild(hint);
    }

    addTouchMarkers();
    addBackKey();
    addParticles();
    scheduleUpdate();
    return true;
}

void DemoScene::addBlocks(float top) {
    const Size area = getContentSize();
    // The panel behind the blocks: the rounded 40 x 40 frame stretched with 16-point corners.
    NineSliceSprite* panel = NineSliceSprite::createWithSpriteFrameName("round_box_16_40", Rect(16, 16, 8, 8));
    const float panelHeight = kBlockSize * 2 + 150;
    if (panel) {
        panel->setContentSize(Size(area.width - 60, panelHeight));
        panel->setAnchorPoint(Vec2(0.5f, 1));
        panel->setPosition(area.width / 2, top);
        panel->setColor(Color3B(46, 52, 82));
        addChild(panel, -1);
    }

    const float gap = 18, rowWidth = 5 * kBlockSize + 4 * gap;
    for (int i = 0; i < 5; ++i) {
        Sprite* block = Sprite::createWithSpriteFrameName("box_11");
        if (!block) continue;
        block->setScale(kBlockSize / block->getContentSize().width);
        float x = (area.width - rowWidth) / 2 + kBlockSize / 2 + float(i) * (kBlockSize + gap);
        float y = top - 30 - kBlockSize / 2 - float(i % 2) * (kBlockSize + 20);
        block->setPosition(x, y);
        block->setColor(kBlockColors[i]);
        addChild(block);

        // The number sits on the block but not inside it, so it stays upright and unscaled.
        if (Label* number = Label::createWithBMFont(kNumberFont, std::to_string(kBlockNumbers[i]))) {
            // The font is 64 points high; numbers fill at most the block's inner width.
            float width = number->getContentSize().width;
            float scale = 0.5f;
            if (width * scale > kBlockSize - 16) scale = (kBlockSize - 16) / width;
            number->setScale(scale);
            number->setPosition(x, y);
            addChild(number, 1);
        }
        if (i == 2) block->runAction(RepeatForever::create(RotateBy::create(3.0f, 360)));
        if (i == 4) {
            block->runAction(RepeatForever::create(
                Sequence::create(TintTo::create(0.8f, Color3B(170, 110, 246)), TintTo::create(0.8f, kBlockColors[4]))));
        }
    }

    // A frame counter in the bitmap font, under the blocks.
    _counter = Label::createWithBMFont(kNumberFont, "0.0");
    if (_counter) {
        _counter->setPosition(area.width / 2, top - panelHeight + 40);
        _counter->setColor(Color3B(255, 214, 120));
        addChild(_counter, 1);
    }
}

void DemoScene::addBalls(float y) {
    const Size area = getContentSize();
    for (int i = 0; i < 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "ball%03d", i * 10);
        Sprite* ball = Sprite::createWithSpriteFrameName(name);
        if (!ball) continue;
        ball->setScale(kBallScale);
        ball->setPosition(60 + float(i) * (area.width - 120) / 7, y);
        addChild(ball);
    }

    // One ball runs a loop: across, a double hop back, then home with an easing.
    Sprite* runner = Sprite::createWithSpriteFrameName("ball001");
    if (!runner) return;
    runner->setScale(kBallScale * 1.3f);
    const Vec2 home(80, y + 130);
    runner->setPosition(home);
    addChild(runner, 2);
    runner->runAction(RepeatForever::create(Sequence::create(
        EaseSineOut::create(MoveBy::create(0.9f, Vec2(area.width - 160, 0))),
        JumpBy::create(1.0f, Vec2(-(area.width - 160) / 2, 0), 90, 2), ScaleTo::create(0.2f, kBallScale * 1.7f),
        ScaleTo::create(0.2f, kBallScale * 1.3f), MoveTo::create(0.6f, home), DelayTime::create(0.3f))));
}

void DemoScene::addTouchMarkers() {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        Sprite* marker = Sprite::createWithSpriteFrameName("ball040");
        if (!marker) return false;
        marker->setScale(kBallScale * 1.5f);
        marker->setPosition(touch->getLocation());
        addChild(marker, kMarkerZ);
        if (auto it = _markers.find(touch->getId()); it != _markers.end()) it->second->removeFromParent();
        _markers[touch->getId()] = marker;
        return true;
    };
    listener->onTouchMoved = [this](Touch* touch, Event*) {
        if (auto it = _markers.find(touch->getId()); it != _markers.end())
            it->second->setPosition(touch->getLocation());
    };
    listener->onTouchEnded = [this](Touch* touch, Event*) {
        auto it = _markers.find(touch->getId());
        if (it == _markers.end()) return;
        Node* marker = it->second;
        _markers.erase(it);
        marker->setPosition(touch->getLocation());
        marker->runAction(Sequence::create(DelayTime::create(1.5f), FadeOut::create(0.5f), RemoveSelf::create()));
    };
    listener->onTouchCancelled = [this](Touch* touch, Event*) {
        auto it = _markers.find(touch->getId());
        if (it == _markers.end()) return;
        Node* marker = it->second;
        _markers.erase(it);
        marker->removeFromParent();
    };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void DemoScene::addBackKey() {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode key, Event*) {
        // The demo is the program's root screen: back leaves it, as on a phone.
        if (key == KeyCode::Back) Engine::getInstance()->end();
    };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

void DemoScene::addParticles() {
    // Particles draw from the random source: only a seeded run shows them, so that a run
    // without --seed stays the same every time.
    if (!isRandomSeeded()) return;
    // The main scene's background effect, set up as the game does: 20 dots, scale 3, centred.
    if (ParticleSystem* back = ParticleSystem::create("particle/common_back_effect.plist")) {
        back->setTotalParticles(20);
        back->setScale(3);
        back->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        addChild(back, -5);
    }
    // A tap also breaks a block where it lands (the burst removes itself when done).
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        if (ParticleSystem* burst = ParticleSystem::create("particle/break_block.plist")) {
            burst->setScale(2);
            burst->setPosition(touch->getLocation());
            addChild(burst, kMarkerZ - 1);
        }
        return false;
    };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void DemoScene::update(float dt) {
    _seconds += dt;
    // Tenths of a second, so the counter reads like a stopwatch; only redrawn when it changes.
    int tenths = int(_seconds * 10 + 1e-6);
    if (!_counter || tenths == _shownTenths) return;
    _shownTenths = tenths;
    _counter->setString(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
}

} // namespace qx::desktop
