// The dialogs and secondary screens driven as a player would: touches through the engine's
// input queue on a running main scene (renderer off), the back key, the sound switches.
#include "_common/_adsManager.h"
#include "_common/widgets/spriteButton.h"
#include "engine/core/View.h"
#include "engine/scene/Label.h"
#include "game/SoundIds.h"
#include "game/gameLayer.h"
#include "game/ui/alertBox.h"
#include "game/ui/btnClassHome.h"
#include "game/ui/btnClassRanking.h"
#include "game/ui/btnClassRate.h"
#include "game/ui/btnClassSetting.h"
#include "game/ui/btnClassSkin.h"
#include "game/ui/cellButton.h"
#include "game/ui/edgeRoundBox.h"
#include "game/ui/freeAdsCell.h"
#include "game/ui/languagePopup.h"
#include "game/ui/optionCell.h"
#include "game/ui/overlayMenu.h"
#include "game/ui/overlayOptions.h"
#include "game/ui/overlaySkin.h"
#include "game/ui/skinLineCell.h"
#include "game/ui/textMsgLabel.h"
#include "game/ui/uiIndicator.h"
#include "tests/game/flow/GameFlowFixture.h"
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace qx;

namespace {

// Input goes through the engine's queue, so a helper queues an event and then calls step() to have
// it handled before the test looks at the result. Overlays are read back from the game manager
// after a scene change, because the change can replace the object a test still points to.
class Dialogs : public GameFlowTest {
protected:
    // The queue takes window coordinates, so the design point is converted first. Began and ended
    // share touch id 7 and get a step each, so the press and the release are handled in separate
    // frames.
    void tapAt(Vec2 design) {
        Engine* e = Engine::getInstance();
        const Vec2 w = e->getView()->designToWindow(design);
        e->queueTouchBegan(7, w);
        step();
        e->queueTouchEnded(7, w);
        step();
    }
    // A touch on the centre of node (design points of the window).
    void tap(Node* node) {
        // A failed ASSERT returns from this helper only. The failure is recorded, but the calling
        // test runs on, so a caller that uses the node afterwards has to check it itself.
        ASSERT_NE(node, nullptr);
        tapAt(node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2)));
    }
    void back() {
        Engine::getInstance()->queueKeyReleased(KeyCode::Back);
        step();
    }
    // The result is null if another overlay is on top, so callers assert it before use.
    overlayOptions* openOptions() {
        gm()->pushScene(SCENE_OPTIONS);
        step(12); // the screen slides into place
        return dynamic_cast<overlayOptions*>(gm()->getCurOverlay());
    }
    // The cast is unchecked, and callers use the result at once, so idx has to name a row that has
    // a cell at the moment.
    static optionCell* row(overlayOptions* options, int idx) {
        return static_cast<optionCell*>(options->getListView()->cellAtIndex(idx));
    }
    static SoundManager* sound() { return SoundManager::getInstance(); }
};

// The buttons lie side by side under the text; the box grows round them.
TEST_F(Dialogs, AlertButtonsAreLaidOutByTheirCount) {
    runMainScene();
    // x holds the expected button centres in the order of kinds. All rows are centred on 270. Two
    // buttons stand 220 apart (160, 380), three share 530 as 530 / 3 = 176.667 apart, and four as
    // 530 / 4 = 132.5 apart (71.25, 203.75 and so on).
    struct Case {
        std::vector<int> kinds;
        std::vector<float> x;
    };
    const Case cases[] = {
        {{}, {}},
        {{0}, {270}},
        {{2, 1}, {160, 380}},
        {{2, 1, 3}, {93.333f, 270, 446.667f}},
        {{2, 1, 3, 0}, {71.25f, 203.75f, 336.25f, 468.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kinds.size() << " buttons");
        alertBox* box = alertBox::create("A message that is long enough to need two lines in a box this wide.", 160);
        ASSERT_NE(box, nullptr);
        for (int kind : c.kinds)
            box->addBtn(kind, nullptr);
        // In the first case this is the only call, so it also shows that an unknown kind adds
        // neither a button nor the height of a button row.
        box->addBtn(7, nullptr); // no such kind
        // The kinds come back in the order they were added, not sorted: {2, 1} stays {2, 1}. The
        // positions checked below depend on that order.
        EXPECT_EQ(box->buttonKinds(), c.kinds);
        const float messageHeight = box->getMessageLabel()->getContentSize().height;
        EXPECT_GT(box->getMessageLabel()->getStringNumLines(), 1) << "wrapped at 500";
        // The button row adds 100 to the box and lifts the message by the same 100, from 40 to
        // 140. Without buttons just the 80 around the text remains.
        EXPECT_FLOAT_EQ(box->getBox()->getSize().height, messageHeight + 80 + (c.kinds.empty() ? 0 : 100));
        EXPECT_FLOAT_EQ(box->getMessageLabel()->getPositionY(), c.kinds.empty() ? 40 : 140);
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            spriteButton* button = box->getButton(c.kinds[i]);
            ASSERT_NE(button, nullptr);
            EXPECT_NEAR(button->getPositionX(), c.x[i], 0.01) << "button " << i;
            EXPECT_EQ(button->getPositionY(), 60);
            // The tag is derived from the kind and not from the place in the row, so kind 2 has
            // tag 1002 wherever it stands.
            EXPECT_EQ(button->getTag(), 1000 + c.kinds[i]);
        }
        box->onClose();
    }
}

TEST_F(Dialogs, AlertButtonsRunTheirActionAndTheBackKeyRunsTheFirstAdded) {
    runMainScene();
    std::vector<std::string> ran;
    // answer receives the box as an argument because each case gets a new one, made in the loop
    // after this table is built.
    struct Case {
        const char* what;
        std::function<void(alertBox*)> answer;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"Yes tapped", [&](alertBox* b) { tap(b->getButton(alertBox::kYes)); }, {"yes"}},
        {"No tapped", [&](alertBox* b) { tap(b->getButton(alertBox::kNo)); }, {"no"}},
        {"back key", [&](alertBox*) { back(); }, {"no"}},
        {"tap beside the box", [&](alertBox*) { tapAt(Vec2(30, 30)); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ran.clear();
        alertBox* box = alertBox::create("question", 160);
        // No is added before Yes, and that is why the back key case expects "no". Swapping the two
        // lines would change what the key answers.
        box->addBtn(alertBox::kNo, [&] { ran.push_back("no"); });
        box->addBtn(alertBox::kYes, [&] { ran.push_back("yes"); });
        // The list of kinds shows that a repeated kind adds no second button, and the single "yes"
        // expected from the tap shows that the replaced action does not run as well.
        box->addBtn(alertBox::kYes, [&] { ran.push_back("yes"); }); // replaces, keeps one
        EXPECT_EQ(box->buttonKinds(), (std::vector<int>{alertBox::kNo, alertBox::kYes}));
        step(10); // grown to full size
        // Cleared just before the answer, so that the effect checked below can only come from the
        // answer itself.
        sound()->clearPlayedEffects();
        c.answer(box);
        EXPECT_EQ(ran, c.ran);
        // An empty list marks the tap on the backdrop. The box is still open then and is closed by
        // hand, so that the next case starts without one.
        if (c.ran.empty()) {
            EXPECT_EQ(alertBox::_this, box) << "the backdrop swallows the touch and keeps the box";
            box->onClose();
        } else {
            EXPECT_EQ(alertBox::_this, nullptr);
            EXPECT_EQ(lastEffect(), 500);
        }
    }
    // A box whose only button ends the program: the back key runs that too.
    alertBox* box = alertBox::create("update", 160);
    box->addBtn(alertBox::kOk, [] { Engine::getInstance()->end(); });
    // No steps for growing are needed before this, since the key does not depend on where the
    // button is. The engine counts as ended afterwards, so this check has to stay the last in the
    // test.
    back();
    EXPECT_TRUE(Engine::getInstance()->isEnded());
}

// The five buttons fan out from the menu button; a tap beside them goes back to the field.
TEST_F(Dialogs, TheInGameMenuFansOutFiveButtonsAndClosesOnTheBackdrop) {
    runMainScene();
    gm()->startGame(-1, "");
    step();
    gm()->pushScene(SCENE_MENU);
    auto* menu = dynamic_cast<overlayMenu*>(gm()->getCurOverlay());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isMenuForm());
    step(20); // 0.2 s and more
    const float h = gm()->getWinSize().height;
    std::vector<btnClassRound*> buttons;
    // The buttons are picked out by their common base class, and other children are skipped. The
    // order of the children gives the index, which the type and position checks below rely on.
    for (Node* child : menu->getChildren())
        if (auto* b = dynamic_cast<btnClassRound*>(child)) buttons.push_back(b);
    // An assert, not an expect, because the next lines index the vector up to 4.
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_NE(dynamic_cast<btnClassHome*>(buttons[0]), nullptr);
    EXPECT_NE(dynamic_cast<btnClassSetting*>(buttons[1]), nullptr);
    EXPECT_NE(dynamic_cast<btnClassSkin*>(buttons[2]), nullptr);
    EXPECT_NE(dynamic_cast<btnClassRanking*>(buttons[3]), nullptr);
    EXPECT_NE(dynamic_cast<btnClassRate*>(buttons[4]), nullptr);
    // k counts from 1, so the first button hangs 110 below the point h - 60, at h - 170, and the
    // fifth at h - 610. The list index is k - 1.
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FLOAT_EQ(buttons[std::size_t(k - 1)]->getPositionX(), 60);
        EXPECT_FLOAT_EQ(buttons[std::size_t(k - 1)]->getPositionY(), h - 60 - 110 * float(k));
        EXPECT_FLOAT_EQ(buttons[std::size_t(k - 1)]->getScale(), 0.66f);
    }
    // The options button opens the options over the field, not over the menu.
    tap(buttons[1]);
    EXPECT_EQ(gm()->getCurScene(), SCENE_OPTIONS);
    back();
    // Back from the options leads straight to the field, so the menu did not stay on the stack
    // beneath them. It therefore has to be pushed again for the second half.
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAME);

    gm()->pushScene(SCENE_MENU);
    step(20);
    // The point is well to the right of the button column at x = 60, so the touch lands on the
    // backdrop.
    tapAt(Vec2(400, 300));
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAME);
    ASSERT_NE(gm()->getGameLayer(), nullptr);
    // Closing the menu must also let the game run on, not only change the current scene.
    EXPECT_FALSE(gm()->getGameLayer()->isSelfPaused());
}

TEST_F(Dialogs, TheHomeButtonGivesUpTheGameOnlyAfterYes) {
    runMainScene();
    gm()->startGame(-1, "");
    step();
    // The file name serves as a marker: it has to survive the answer No and be cleared by Yes.
    gm()->setCurGameDataFileName("cur.dat");
    gm()->pushScene(SCENE_MENU);
    step(20);
    // Stays null if the menu has no such button, which tap() then reports. The pointer is used
    // again after No, which works because that answer leaves the menu open.
    btnClassHome* home = nullptr;
    for (Node* child : gm()->getCurOverlay()->getChildren())
        if (auto* b = dynamic_cast<btnClassHome*>(child)) home = b;
    tap(home);
    ASSERT_NE(alertBox::_this, nullptr);
    back(); // No
    EXPECT_EQ(gm()->getCurScene(), SCENE_MENU);
    EXPECT_EQ(gm()->getCurGameDataFileName(), "cur.dat");
    tap(home);
    // The box grows when it opens, and a tap aims at the button's place on the screen, so the box
    // gets time to reach full size. The back key above needed no such wait.
    step(10);
    tap(alertBox::_this->getButton(alertBox::kYes));
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
    EXPECT_EQ(gm()->getCurGameDataFileName(), "");
    EXPECT_EQ(gm()->getGameLayer(), nullptr);
}

// Three rows; the switches turn the player's sound switches over (the music pausing and
// resuming at once), each with the click; the language row shows the selection.
TEST_F(Dialogs, TheOptionSwitchesDriveTheSoundManager) {
    runMainScene();
    gm()->selectUserLanguage("auto"); // as the start-up hook leaves it
    overlayOptions* options = openOptions();
    ASSERT_NE(options, nullptr);
    ListViewEx* list = options->getListView();
    EXPECT_EQ(list->numberOfCells(), 3);
    EXPECT_EQ(list->visibleCells().size(), 3u);
    EXPECT_EQ(options->getTitleLabel()->getString(), "TITLE_OPTION");
    EXPECT_EQ(row(options, 2)->getValueLabel()->getString(), "Auto") << "the localised text of the key \"Auto\"";
    EXPECT_TRUE(row(options, 2)->getValueLabel()->isVisible());
    // The language row does have a switch, but hides it and shows the value label in its place.
    EXPECT_FALSE(row(options, 2)->getSwitch()->isVisible());

    // The steps build on each other, as the switches keep their state from row to row. Music goes
    // off, then sound goes off, music comes on while sound is still off, and sound comes on last.
    // The order cannot be changed without new expected values.
    struct Step {
        int row;
        bool bgm, effects, bgmPaused;
        bool clicked;     // the click sounds only while effects are on
        const char* text; // on the tapped switch afterwards
    };
    const Step steps[] = {
        {optionCell::kMusic, false, true, true, true, "TEXT_OFF"},
        {optionCell::kSound, false, false, true, false, "TEXT_OFF"},
        {optionCell::kMusic, true, false, false, false, "TEXT_ON"},
        {optionCell::kSound, true, true, false, true, "TEXT_ON"},
    };
    // Music has to be playing first, otherwise there would be nothing for the switch to pause and
    // resume.
    sound()->playBgm(SoundIds::kGameBgm, true); // as from start-up
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "row " << s.row << " to " << s.text);
        lastEffect();
        sound()->clearPlayedEffects();
        tap(row(options, s.row)->getSwitch());
        EXPECT_EQ(sound()->isBGMOn(), s.bgm);
        EXPECT_EQ(sound()->isEFFNormalOn(), s.effects);
        if (s.row == optionCell::kMusic) {
            EXPECT_EQ(sound()->isBgmPaused(), s.bgmPaused);
        }
        // The state after the change decides about the click: turning the sound off is silent,
        // turning it on is heard. -1 is the value expected when no effect was played since the
        // clearing.
        EXPECT_EQ(lastEffect(), s.clicked ? 500 : -1);
        EXPECT_EQ(row(options, s.row)->getSwitch()->getLabel()->getString(), s.text);
        EXPECT_EQ(row(options, s.row)->getSwitch()->isOn(), std::string(s.text) == "TEXT_ON");
    }
    // The rows themselves take no touch but the language row's.
    tap(row(options, optionCell::kMusic)->getTitleLabel());
    EXPECT_EQ(languagePopup::_this, nullptr);
    // The third step left the music on, so a touch on the row that reached the switch would show
    // up here as off.
    EXPECT_TRUE(sound()->isBGMOn());
}

TEST_F(Dialogs, TheLanguagePopupSwitchesTheLanguageAndRebuildsTheOptions) {
    runMainScene();
    gm()->selectUserLanguage("auto");
    overlayOptions* options = openOptions();
    ASSERT_NE(options, nullptr);
    tap(row(options, optionCell::kLanguage));
    ASSERT_NE(languagePopup::_this, nullptr);
    EXPECT_EQ(languagePopup::_this->getParent(), options);
    // Choosing the selected language only closes the popup.
    tap(languagePopup::_this->getChildByTag(0));
    EXPECT_EQ(languagePopup::_this, nullptr);
    EXPECT_EQ(gm()->getCurOverlay(), options) << "not rebuilt";

    tap(row(options, optionCell::kLanguage));
    ASSERT_NE(languagePopup::_this, nullptr);
    // Entry 2 is Japanese, the right-hand button of the first pair.
    Node* japanese = languagePopup::_this->getChildByTag(2);
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->getPosition(), Vec2(gm()->getWinSize().width / 2 + 154, gm()->getWinSize().height / 2 + 215));
    tap(japanese);
    EXPECT_EQ(languagePopup::_this, nullptr);
    EXPECT_EQ(gm()->getSelectedLanguage(), "ja");
    EXPECT_EQ(gm()->getResolvedLanguage(), "ja");
    // The new language replaces the overlay, so options must not be used from here on and the rows
    // are read from the new object.
    auto* rebuilt = dynamic_cast<overlayOptions*>(gm()->getCurOverlay());
    ASSERT_NE(rebuilt, nullptr);
    step(12);
    EXPECT_EQ(row(rebuilt, optionCell::kLanguage)->getValueLabel()->getString(), "日本語");
    EXPECT_EQ(gm()->getCurScene(), SCENE_OPTIONS);
    EXPECT_EQ(gm()->getSceneStack().size(), 1u) << "the stack is untouched";

    // The back key closes an open popup before it closes the screen.
    tap(row(rebuilt, optionCell::kLanguage));
    ASSERT_NE(languagePopup::_this, nullptr);
    back();
    EXPECT_EQ(languagePopup::_this, nullptr);
    EXPECT_EQ(gm()->getCurScene(), SCENE_OPTIONS);
    back();
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
}

// Without an ad network no video is ever available: the button stays off, the row asks
// again every second, and a touch gives no jewels.
TEST_F(Dialogs, TheFreeJewelsRowOffersNoVideoWhileNoneCanBeShown) {
    runMainScene();
    gm()->pushScene(SCENE_SKIN);
    // The skin list's own row, at its top.
    auto* skins = dynamic_cast<overlaySkin*>(gm()->getCurOverlay());
    ASSERT_NE(skins, nullptr);
    skins->getListView()->scrollToTop();
    auto* row = dynamic_cast<skinLineCell*>(skins->getListView()->cellAtIndex(0));
    ASSERT_NE(row, nullptr);
    freeAdsCell* cell = row->getFreeAdsRow();
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->getVideoButton()->isOn());
    EXPECT_FALSE(cell->getVideoButton()->isEnabled());
    // The row may have asked before this point, so the test compares with a starting value and not
    // with zero.
    const int checks = _adsManager::getInstance()->videoChecks();
    // 185 frames of 1/60 s are 3.08 s. The five extra frames keep rounding from losing the third
    // check, while the fourth is still far off.
    step(185, 1.f / 60); // a little over three seconds
    EXPECT_EQ(_adsManager::getInstance()->videoChecks(), checks + 3);

    const std::uint64_t jewels = gm()->getJewelCnt();
    PlatformManager::getInstance()->setNetworkAvailable(false);
    // The button is disabled, so the handler is called directly. It has to hold its own against a
    // call without a network and, further down, against one without a video.
    cell->onClickAds();
    ASSERT_NE(alertBox::_this, nullptr);
    EXPECT_EQ(alertBox::_this->getText(), "MSG_NEED_NETWORK");
    EXPECT_EQ(alertBox::_this->buttonKinds(), std::vector<int>{alertBox::kOk});
    alertBox::_this->onClose();
    PlatformManager::getInstance()->setNetworkAvailable(true);
    cell->onClickAds();
    EXPECT_EQ(alertBox::_this, nullptr);
    EXPECT_EQ(gm()->getJewelCnt(), jewels);
    EXPECT_EQ(gm()->getRewardViewCnt(), 0u);
}

TEST_F(Dialogs, TheSwitchLabelFitsItsButton) {
    runMainScene();
    cellButton* button = cellButton::createOnOff();
    ASSERT_NE(button, nullptr);
    // Short texts keep their size, longer ones shrink to 0.76 at most, the longest wrap.
    for (const char* text : {"ON", "OFF", "ON ON ON", "ON ON ON ON", "A much longer switch label than fits"}) {
        SCOPED_TRACE(text);
        button->getLabel()->setString(text);
        button->resetTextScale();
        Label* label = button->getLabel();
        // A maximum line width above 0 marks the wrapped state, where the scale is back at 1 and
        // the height is the limit. On one line the limits are 0.76 and 140.5, so a text wider than
        // about 140.5 / 0.76 = 184.9 can pass only by wrapping.
        if (label->getMaxLineWidth() > 0) {
            EXPECT_LE(label->getContentSize().height, 50);
            EXPECT_EQ(label->getScale(), 1);
        } else {
            EXPECT_GE(label->getScale(), 0.76f);
            EXPECT_LE(label->getContentSize().width * label->getScale(), 140.5f);
        }
    }
    // The loop ended with the longest text, so this shows that a short one gets its full size back
    // after it.
    button->getLabel()->setString("ON");
    button->resetTextScale();
    EXPECT_EQ(button->getLabel()->getScale(), 1);
    button->getLabel()->setString("A much longer switch label than fits");
    button->resetTextScale();
    // The loop accepts either state for any text, so this pins down that the longest one really is
    // wrapped.
    EXPECT_GT(button->getLabel()->getMaxLineWidth(), 0);
}

TEST_F(Dialogs, AHintBoxIsAtLeast440By90) {
    runMainScene();
    for (const char* text : {"Tap", "A hint that is far wider than four hundred and forty points on one line"}) {
        textMsgLabel* hint = textMsgLabel::create(text);
        ASSERT_NE(hint, nullptr);
        const Size label = hint->getLabel()->getContentSize();
        // The label decides the width once it is wider than 380: a label of 400 gives a box of
        // 460. For the height the limit is 70, as 70 + 20 = 90.
        EXPECT_EQ(hint->getContentSize().width, std::max(440.f, label.width + 60)) << text;
        EXPECT_EQ(hint->getContentSize().height, std::max(90.f, label.height + 20)) << text;
    }
}

// The library's busy hooks show the game's indicator, one at a time, above the screens.
TEST_F(Dialogs, TheBusyIndicatorFollowsTheHooksAndBlocksTouches) {
    runMainScene();
    appHooks().showIndicator(mainScene::_this);
    // The second call comes while the indicator is already up. The single hide at the end has to
    // remove it, so the calls are not counted against each other.
    appHooks().showIndicator(mainScene::_this);
    ASSERT_TRUE(uiIndicator::HasIndicator());
    EXPECT_EQ(uiIndicator::_this->getLocalZOrder(), 2000000);
    EXPECT_TRUE(uiIndicator::_this->isBlocking());
    step();
    tapAt(Vec2(320, 500));
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN) << "the tap to play never arrived";
    EXPECT_EQ(gm()->getGameLayer(), nullptr);
    // This lifts the blocking only. The indicator itself stays until the hide hook is called.
    uiIndicator::_this->setBlock(false);
    EXPECT_FALSE(uiIndicator::_this->isBlocking());
    appHooks().hideIndicator(mainScene::_this);
    EXPECT_FALSE(uiIndicator::HasIndicator());
}

} // namespace
