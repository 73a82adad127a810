// The game's answers to the common library's hooks: the languages and the table it adds at
// the run report's start, the alert handler, the busy indicator and the run report's order.
#include "_common/JsonUtil.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/online/pelrikCommonSvrMgr.h"
#include "game/ui/alertBox.h"
#include "game/ui/uiIndicator.h"
#include "tests/common/RecordingHostBridge.h"
#include "tests/game/flow/GameFlowFixture.h"
#include <algorithm>

namespace {

using Lang = PelrikLanguageType;

// The indicator and the alert handler are process-wide, so they are cleared here before the base
// class resets the main scene and the GameManager; left in place, they would carry over into the
// next test.
class GameHooks : public GameFlowTest {
protected:
    void TearDown() override {
        uiIndicator::stop();
        PlatformManager::getInstance()->setAlertHandler(nullptr);
        GameFlowTest::TearDown();
    }
    ScopedRecordingHost host;
};

TEST_F(GameHooks, InitOffersTheTenLanguagesAndAddsTheGameTableOnce) {
    // Two calls in a row stand for a repeated start: the table list below must still name the
    // game's file once, not twice.
    LocalizeManager* texts = LocalizeManager::getInstance();
    appHooks().init();
    appHooks().init();
    const Lang offered[] = {Lang::English, Lang::Chinese, Lang::Spanish, Lang::Portuguese, Lang::Russian,
                            Lang::German,  Lang::French,  Lang::Italian, Lang::Korean,     Lang::Japanese};
    // Walks the library's whole language range and not just the ten, so a language enabled by
    // mistake fails too.
    for (int i = 0; i < LocalizeManager::kLanguageCount; ++i) {
        const bool wanted = std::find(std::begin(offered), std::end(offered), Lang(i)) != std::end(offered);
        EXPECT_EQ(texts->isEnabledLanguage(Lang(i)), wanted) << i;
    }
    EXPECT_EQ(texts->getCsvFileNames(),
              (std::vector<std::string>{LocalizeManager::kCommonTableFile, "csv/Common.csv"}));
    // Selecting a language is what gets the tables read, so it has to come before the hasString
    // checks.
    texts->setSelectLanguage(Lang::German);
    EXPECT_TRUE(texts->hasString("TEXT_PLAY")) << "the game's table is read";
    EXPECT_TRUE(texts->hasString("BTN_TEXT_OK")) << "and the library's";
    EXPECT_EQ(appHooks().getChargeItemValue(), 0) << "no timed charges in this game";
}

TEST_F(GameHooks, TheAlertHandlerOpensAnOkBoxThatRunsTheContinuation) {
    runMainScene();
    EXPECT_FALSE(PlatformManager::getInstance()->showAlert("before", [] {})) << "no handler before init";
    appHooks().init();
    int continued = 0;
    // The return value tells the caller whether a handler took the message: false above, before
    // init installed one, and true here. The continuation then waits for the click on the box's
    // one button.
    ASSERT_TRUE(PlatformManager::getInstance()->showAlert("The server is busy", [&] { ++continued; }));
    ASSERT_NE(alertBox::_this, nullptr);
    EXPECT_EQ(alertBox::_this->getText(), "The server is busy");
    EXPECT_EQ(alertBox::_this->getDimming(), 160);
    EXPECT_EQ(alertBox::_this->buttonKinds(), std::vector<int>{0});
    alertBox::_this->onClick(0);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(alertBox::_this, nullptr);
}

TEST_F(GameHooks, TheIndicatorShowsOnlyOnceTheMainSceneExists) {
    // A bare node gives the manager a parent layer while no main scene exists, which shows that
    // having a parent is not enough for the indicator.
    gm()->setParentLayer(qx::Node::create());
    appHooks().showIndicator(nullptr);
    EXPECT_FALSE(uiIndicator::HasIndicator()) << "the start-up scene shows nothing";
    gm()->setParentLayer(nullptr);
    runMainScene();
    appHooks().showIndicator(nullptr);
    appHooks().showIndicator(nullptr);
    ASSERT_TRUE(uiIndicator::HasIndicator());
    EXPECT_EQ(uiIndicator::_this->getParent(), gm()->getParentLayer()) << "one indicator, on the main scene";
    EXPECT_TRUE(uiIndicator::_this->isBlocking());
    appHooks().hideIndicator(nullptr);
    EXPECT_FALSE(uiIndicator::HasIndicator());
    // Hiding when nothing is shown must do no harm, as hide calls need not pair up with show
    // calls.
    appHooks().hideIndicator(nullptr);
}

// The run report calls init before ready: the language the settings hold is applied with the
// game's languages enabled and its table in the list.
TEST_F(GameHooks, TheRunReportEnablesTheLanguagesBeforeApplyingTheSetting) {
    // The setting is "auto", so the expected Russian can come only from this device answer.
    host->answers["getDeviceLanguageCode"] = std::string("ru");
    rapidjson::Document doc;
    ASSERT_TRUE(parseJsonSafely(R"({"lang":"auto"})", doc));
    gm()->resetLoadedJsonData(&doc);
    bool done = false;
    pelrikCommonSvrMgr::getInstance()->sendRunInfo([&](bool, int) { done = true; });
    // No frame is stepped in between: here the report completes within the call itself.
    EXPECT_TRUE(done);
    LocalizeManager* texts = LocalizeManager::getInstance();
    EXPECT_EQ(texts->getLanguageType(), Lang::Russian);
    EXPECT_EQ(texts->getLanguageIso(Lang::Russian), "ru");
    EXPECT_TRUE(texts->hasString("TEXT_PLAY"));
}

} // namespace
