/*
 * Builds the layer that carries the game's screens, and on creation either resumes an interrupted
 * game or opens the main screen. While it runs, update measures the frame rate and lowers the
 * particle limit kept in GameManager, and the setBack methods change the brightness through the
 * tint layer. The back key is passed to whatever is in front. The layer is reachable through _this
 * and as GameManager's parent layer, and its destructor withdraws both.
 */
#include "game/flow/mainScene.h"
#include "_common/LocalizeManager.h"
#include "_common/SoundManager.h"
#include "engine/actions/FadeTo.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/gameLayer.h"
#include "game/physicsManager.h"
#include "game/ui/alertBox.h"
#include "game/ui/languagePopup.h"
#include <algorithm>

using namespace qx;

namespace {
const Color4B kBackColour(22, 22, 22, 255);
constexpr std::uint8_t kTintAtCreation = 150;
constexpr int kTintZ = 1;
constexpr float kCheckInterval = 0.1f;
constexpr float kSlowRate = 42.f;
constexpr int kMinParticles = 10;

// Process-wide, like the scene itself: made once and kept.
RefPtr<ParticleSystem> _particle;
} // namespace

ParticleSystem* mainScene::getParticle() { return _particle.get(); }

Scene* mainScene::createScene() {
    Scene* scene = Scene::createWithPhysics();
    if (!scene) return nullptr;
    // The physics manager gets the scene before the layer is created, since the layer's
    // constructor registers itself there.
    physicsManager::getInstance()->initScene(scene);
    mainScene* layer = mainScene::create();
    if (!layer) return nullptr;
    scene->addChild(layer, 0, "mainScene");
    return scene;
}

mainScene* mainScene::create() { return createWith<mainScene>(); }

mainScene::mainScene() {
    _this = this;
    physicsManager::getInstance()->initLayer(this, 1);
}

mainScene::~mainScene() {
    // A newer layer may already have taken _this or the parent place, so each is cleared only
    // while it still points here.
    if (_this == this) _this = nullptr;
    // The screens and the play field are looked for in the parent layer: never in a dead one.
    GameManager* gm = GameManager::getInstance();
    if (gm->getParentLayer() == this) gm->setParentLayer(nullptr);
}

void mainScene::resetForTesting() { _particle = nullptr; }

bool mainScene::init() {
    if (!_baseSceneLayer::init()) return false;
    GameManager* gm = GameManager::getInstance();
    const Size win = gm->getWinSize();
    addChild(ColorLayer::create(kBackColour, win.width, win.height), 0);
    _tintLayer = ColorLayer::create(kBackColour, win.width, win.height);
    _tintLayer->setOpacity(kTintAtCreation);
    addChild(_tintLayer, kTintZ);
    // Must come before the start of a game or screen below, which is put on the parent layer.
    gm->setParentLayer(this);
    const std::string current = gm->getCurGameDataFullPath();
    // Whatever is there (a FIFO, a link, ...) goes to the play field, whose reader says why it
    // cannot be continued and keeps it from being replaced; only absence is a new start.
    if (!current.empty() && FileUtils::inspect(current).kind != FileUtils::Kind::Absent)
        gm->startGame(gm->getSavePointIdx(), current); // an interrupted game goes on at once
    else
        gm->changeScene(SCENE_MAIN, false);
    gm->sendAnalytics();
    return true;
}

void mainScene::onEnter() {
    _baseSceneLayer::onEnter();
    makeParticle();
    scheduleUpdate();
}

void mainScene::makeParticle() {
    // onEnter can run again, and the particle system must not be made twice.
    if (_particle) return;
    GameManager* gm = GameManager::getInstance();
    if (gm->getMaxParticleCnt() < kMinParticles) gm->setMaxParticleCnt(kMinParticles);
    ParticleSystem* particle = ParticleSystem::create("particle/common_back_effect.plist");
    if (!particle) return;
    particle->setTotalParticles(gm->getMaxParticleCnt());
    particle->setScale(3.0f);
    particle->setPosition(gm->getWinSize().width / 2, gm->getWinSize().height / 2);
    // Below the tint layer's z order, so the tint dims the particles together with the solid
    // colour.
    addChild(particle, 0);
    _particle = particle;
}

void mainScene::update(float dt) {
    // Keeps the sum of the last four frame times by swapping the oldest for the newest. The sum
    // starts at 0.064, matching the four preset entries of 0.016, so the first subtractions are
    // right.
    _frameTimeSum -= _lastFrameTimes[_ringIndex];
    _lastFrameTimes[_ringIndex] = dt;
    _frameTimeSum += dt;
    _ringIndex = (_ringIndex + 1) % 4;

    _checkTimer += dt;
    // The timer starts at -3, so loading in the first 3.1 seconds or so is not judged.
    if (static_cast<double>(_checkTimer) < kCheckInterval) return;
    // Four frames of 0.025 s sum to 0.1 and give 40 per second, which is slow. A sum that is not
    // positive gives exactly the limit and counts as good.
    const float rate = _frameTimeSum > 0 ? 4.f / _frameTimeSum : kSlowRate;
    if (rate < kSlowRate) {
        // Acts on the sixth slow check in a row. A slow check leaves the timer alone, so the next
        // frame is checked too.
        if (_slowCount++ >= 5) {
            if (_particle) {
                GameManager* gm = GameManager::getInstance();
                const int max = gm->getMaxParticleCnt();
                const int live = static_cast<int>(_particle->getParticleCount());
                // Lowers the limit by one to five, following the live count, but not below 10.
                // With a limit of 50, 30 live particles give 45, 47 give 47, and 50 or fewer than
                // 13 give 49.
                int candidate = live < 13 ? max - 1 : live;
                if ((max - 1) - candidate > 4) candidate = max - 5;
                if (candidate > max - 1) candidate = max - 1;
                gm->setMaxParticleCnt(candidate <= 9 ? kMinParticles : candidate);
                _particle->setTotalParticles(gm->getMaxParticleCnt());
                if (gm->getMaxParticleCnt() <= kMinParticles) unscheduleUpdate(); // for good
            }
            // Gives the smaller limit about 0.2 s to show before the next check.
            _checkTimer = -0.1f;
            _slowCount = 0;
        }
        _goodCount = 0;
    } else {
        _checkTimer = 0;
        _slowCount = 0;
        // Stops at the 301st good check in a row, at least 30 seconds of smooth running.
        if (_goodCount++ >= 300) unscheduleUpdate();
    }
}

void mainScene::setBackForMain() {
    // A fade still running from a hit or break would carry the opacity on to 252. The tint is
    // nearly black, so a lower opacity means a brighter background.
    _tintLayer->stopAllActions();
    _tintLayer->setOpacity(120);
}

void mainScene::setBackForGame() {
    _tintLayer->stopAllActions();
    _tintLayer->setOpacity(252);
}

void mainScene::setBackForGameOver() {
    _tintLayer->stopAllActions();
    _tintLayer->setOpacity(160);
}

void mainScene::setBackForBlockTouch() {
    _tintLayer->stopAllActions();
    // Quick hits add up, each 15 brighter until 120. The fade back takes longer the brighter it
    // got: from 252 the opacity drops to 237 and the fade takes the minimum 0.1 s, while from 120
    // it takes 136 / 500 = 0.272 s.
    const int opacity = std::max(int(_tintLayer->getOpacity()) - 15, 120);
    _tintLayer->setOpacity(static_cast<std::uint8_t>(opacity));
    const float seconds = std::max((256 - opacity) / 500.f, 0.1f);
    _tintLayer->runAction(FadeTo::create(seconds, 252));
}

void mainScene::setBackForBlockBreak() {
    _tintLayer->stopAllActions();
    _tintLayer->setOpacity(120);
    // The same duration a hit's fade has at opacity 120.
    _tintLayer->runAction(FadeTo::create(0.272f, 252));
}

void mainScene::onAndroidBackPress() {
    GameManager* gm = GameManager::getInstance();
    // One press closes one thing, tried in this order: alert box, language popup, popup scene,
    // then the screen itself.
    if (alertBox::_this) {
        alertBox::_this->onAndroidBackPress();
        return;
    }
    if (languagePopup::_this) {
        languagePopup::_this->onClose();
        return;
    }
    if (gm->closePopupScene()) {
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
        return;
    }
    if (gm->getCurScene() == SCENE_GAME) {
        if (gameLayer* field = gm->getGameLayer()) field->onAndroidBackPress();
        return;
    }
    // Neither in a game nor at its end: ask before quitting. Button 2 has no action of its own,
    // button 1 ends the program.
    if (gm->getCurScene() != SCENE_GAMEOVER) {
        alertBox* box = alertBox::create(LocalizeManager::getInstance()->getString("alarm_msg_exit_game"), 160);
        box->addBtn(2, nullptr);
        box->addBtn(1, [] { Engine::getInstance()->end(); });
        return;
    }
    // Only the game-over screen gets here, and it returns to the main screen.
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    gm->changeScene(SCENE_MAIN, false);
}
