/*
 * Checks who consumes the Back key on a running main scene: an open alert box first, then the
 * language popup, a stacked screen or the play field, and otherwise the quit question or, after
 * game over, the main menu. Each test runs the main scene, brings the game into one state, and
 * then reads the shared singletons (the open box, the open popup, the GameManager's current
 * screen) to see what changed. The key tests send the key through one helper that queues the
 * release and runs a frame. The later tests cover stacked popups and the overlays that block
 * touches.
 */
#include "_common/LocalizeManager.h"
#include "_common/_basePopupLayer.h"
#include "_common/_baseSceneLayer.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"
#include "game/gameLayer.h"
#include "game/ui/alertBox.h"
#include "game/ui/languagePopup.h"
#include "game/ui/uiIndicator.h"
#include "tests/game/flow/GameFlowFixture.h"
#include <string>
#include <vector>

namespace {

class BackKey : public GameFlowTest {
protected:
    // The release is only queued, so the step is needed to deliver it; without it the checks would
    // run before the key had done anything.
    void back() {
        qx::Engine::getInstance()->queueKeyReleased(qx::KeyCode::Back);
        step();
    }
};

// 1. An open alert box gets the key: its first button's action runs and it closes.
TEST_F(BackKey, AnOpenAlertBoxTakesTheKeyFirst) {
    runMainScene();
    gm()->pushScene(SCENE_OPTIONS); // would otherwise pop
    std::vector<std::string> ran;
    alertBox* box = alertBox::create("question", 160);
    // Button 2 goes in before button 1, so the key must follow the order of adding and not the
    // lower number: the log holds "no" alone.
    box->addBtn(2, [&] { ran.push_back("no"); });
    box->addBtn(1, [&] { ran.push_back("yes"); });
    back();
    EXPECT_EQ(ran, (std::vector<std::string>{"no"}));
    EXPECT_EQ(alertBox::_this, nullptr);
    EXPECT_EQ(gm()->getCurScene(), SCENE_OPTIONS);
}

// 2. An open language popup closes.
TEST_F(BackKey, TheLanguagePopupClosesNext) {
    struct TestPopup : languagePopup {
        static TestPopup* create() { return createWith<TestPopup>(); }
        // Not on stage through the popup queue, so that the rule of the main scene is the one tested.
        void onEnter() override { qx::Layer::onEnter(); }
    };
    runMainScene();
    gm()->pushScene(SCENE_OPTIONS);
    mainScene::_this->addChild(TestPopup::create(), 1500);
    step();
    ASSERT_NE(languagePopup::_this, nullptr);
    back();
    EXPECT_EQ(languagePopup::_this, nullptr);
    EXPECT_EQ(gm()->getCurScene(), SCENE_OPTIONS) << "only the popup closed";
}

// 3. A stacked screen pops, with the click.
TEST_F(BackKey, AStackedScreenPopsWithTheClick) {
    runMainScene();
    gm()->pushScene(SCENE_SKIN);
    back();
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
    EXPECT_EQ(lastEffect(), 500);
}

// 4. The play field gets the key.
TEST_F(BackKey, ThePlayFieldGetsTheKeyInGame) {
    runMainScene();
    gm()->startGame(-1, "");
    back();
    ASSERT_NE(gm()->getGameLayer(), nullptr);
    // One press must reach the layer exactly once, and the null box below shows that the quit
    // question is not asked as well.
    EXPECT_EQ(gm()->getGameLayer()->backPresses(), 1);
    EXPECT_EQ(alertBox::_this, nullptr);
}

// 5. Elsewhere but the game-over screen: the quit question; Yes ends the engine.
TEST_F(BackKey, TheMainMenuAsksWhetherToQuitAndYesEndsTheEngine) {
    runMainScene();
    back();
    ASSERT_NE(alertBox::_this, nullptr);
    EXPECT_EQ(alertBox::_this->getText(), LocalizeManager::getInstance()->getString("alarm_msg_exit_game"));
    EXPECT_EQ(alertBox::_this->getDimming(), 160);
    EXPECT_EQ(alertBox::_this->buttonKinds(), (std::vector<int>{2, 1})) << "No first, then Yes";
    EXPECT_EQ(alertBox::_this->getParent(), mainScene::_this);
    EXPECT_EQ(alertBox::_this->getLocalZOrder(), 10000000);
    EXPECT_FALSE(qx::Engine::getInstance()->isEnded());
    alertBox::_this->onClick(1);
    EXPECT_TRUE(qx::Engine::getInstance()->isEnded());
}

// The quit question lists No first, and an alert box answers the key with its first button, so a
// second press closes the question and the engine keeps running.
TEST_F(BackKey, TheBackKeyOnTheQuitQuestionAnswersNo) {
    runMainScene();
    back();
    ASSERT_NE(alertBox::_this, nullptr);
    back();
    EXPECT_EQ(alertBox::_this, nullptr);
    EXPECT_FALSE(qx::Engine::getInstance()->isEnded());
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
}

// 6. The game-over screen goes back to the main menu without a question.
TEST_F(BackKey, GameOverReturnsToTheMainMenu) {
    runMainScene();
    gm()->startGame(-1, "");
    gm()->changeScene(SCENE_GAMEOVER, false);
    // Forgets the effects already played, so that an earlier click cannot satisfy the check for
    // 500 below.
    SoundManager::getInstance()->clearPlayedEffects();
    back();
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
    EXPECT_EQ(alertBox::_this, nullptr);
    EXPECT_EQ(lastEffect(), 500);
    EXPECT_EQ(gm()->getGameLayer(), nullptr);
}

// Logs its name when it gets the key, so the order in the log shows which popup was asked first.
// The log is held by pointer and belongs to the test, so it must outlive the last key press that
// can reach the popup.
class Popup : public _basePopupLayer {
public:
    static Popup* create(std::vector<std::string>* log, std::string name) {
        Popup* p = createWith<Popup>();
        p->_log = log;
        p->_name = std::move(name);
        return p;
    }
    void onAndroidBackPress() override {
        // Logged before the base class acts, because that call closes the popup and takes it off
        // the queue.
        _log->push_back(_name);
        _basePopupLayer::onAndroidBackPress();
    }

private:
    std::vector<std::string>* _log = nullptr;
    std::string _name;
};

TEST_F(BackKey, PopupsTakeTheKeyTopmostFirstThenTheSceneLayer) {
    runMainScene();
    std::vector<std::string> log;
    // Both popups get the same z-order, so the one added later counts as the topmost and must take
    // the first press.
    mainScene::_this->addChild(Popup::create(&log, "first"), 2000);
    mainScene::_this->addChild(Popup::create(&log, "second"), 2000);
    EXPECT_EQ(_basePopupLayer::getPopupQueue().size(), 2u);
    back();
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
    back();
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
    EXPECT_TRUE(_basePopupLayer::getPopupQueue().empty());
    EXPECT_EQ(alertBox::_this, nullptr) << "the scene layer did not act on a popup's key";
    back();
    EXPECT_NE(alertBox::_this, nullptr) << "with no popup open the key reaches the scene layer";
}

TEST_F(BackKey, SceneLayerTouchBlockingWithTheIndicator) {
    runMainScene();
    _baseSceneLayer* layer = _baseSceneLayer::getCurrentLayer();
    ASSERT_EQ(layer, mainScene::_this);
    const std::size_t children = layer->getChildrenCount();
    // The second, identical call must not stack anything: the child count rises by 2 in all, not
    // by 4.
    layer->showNoTouch(true, 999999);
    layer->showNoTouch(true, 999999);
    EXPECT_EQ(layer->getChildrenCount(), children + 2) << "one overlay and one busy indicator";
    EXPECT_TRUE(layer->isIndicatorShown());
    ASSERT_NE(uiIndicator::_this, nullptr);
    EXPECT_EQ(uiIndicator::_this->getParent(), layer);
    EXPECT_TRUE(uiIndicator::_this->isBlocking());
    // The first argument decides about the indicator alone: false takes it away but leaves the
    // overlay blocking. Removing both is the job of hideNoTouch, after which the child count is
    // back at its start.
    layer->showNoTouch(false, 5);
    EXPECT_FALSE(layer->isIndicatorShown()) << "hidden, the overlay stays";
    EXPECT_FALSE(uiIndicator::HasIndicator());
    EXPECT_TRUE(layer->isNoTouchShown());
    layer->showNoTouch(true, 5);
    layer->hideNoTouch();
    EXPECT_FALSE(layer->isIndicatorShown());
    EXPECT_FALSE(layer->isNoTouchShown());
    EXPECT_EQ(layer->getChildrenCount(), children);
}

TEST_F(BackKey, APopupOverlaySwallowsTouchesAndCallsItsCallback) {
    runMainScene();
    std::vector<std::string> log;
    Popup* popup = Popup::create(&log, "p");
    mainScene::_this->addChild(popup, 2000);
    int below = 0, called = 0;
    auto* l = qx::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](qx::Touch*, qx::Event*) {
        ++below;
        return true;
    };
    // The listener hangs on the popup's parent, so it hears a touch only if the overlay in front
    // lets it through.
    qx::Engine::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, mainScene::_this);
    popup->showNoTouch(true, nullptr);
    qx::EventDispatcher* d = qx::Engine::getInstance()->getEventDispatcher();
    d->dispatchTouchBegan(1, {100, 100});
    d->dispatchTouchEnded(1, {100, 100});
    EXPECT_EQ(below, 0) << "swallowed";
    // A second call on an overlay already shown must put the new callback in place; the touch is
    // still swallowed while the callback runs once.
    popup->showNoTouch(true, [&] { ++called; });
    d->dispatchTouchBegan(2, {100, 100});
    d->dispatchTouchEnded(2, {100, 100});
    EXPECT_EQ(called, 1);
    EXPECT_EQ(below, 0);
    popup->hideNoTouch();
    // No end is sent for this touch, since the listener counts in onTouchBegan.
    d->dispatchTouchBegan(3, {100, 100});
    EXPECT_EQ(below, 1);
}

} // namespace
