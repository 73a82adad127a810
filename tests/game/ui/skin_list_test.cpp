// The skin list: its rows and cells, selecting, buying with jewels, closing with a second
// tap, and the balls and new marks that follow the catalogue.
#include "engine/core/View.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/flow/privateInfo.h"
#include "game/flow/skinManager.h"
#include "game/gameLayer.h"
#include "game/spBall.h"
#include "game/ui/btnClassSkin.h"
#include "game/ui/freeAdsCell.h"
#include "game/ui/jewelLabel.h"
#include "game/ui/overlaySkin.h"
#include "game/ui/skinLineCell.h"
#include "game/ui/skinOneCell.h"
#include "tests/game/flow/GameFlowFixture.h"
#include <algorithm>

using namespace qx;

namespace {

skinManager* skins() { return skinManager::getInstance(); }

SpriteFrame* frameOf(const std::string& name) { return SpriteFrameCache::getInstance()->getSpriteFrameByName(name); }

// A null ball or a sprite without a frame counts as not showing the skin. Frames are compared by
// pointer, so both must come from the shared cache.
bool showsSkin(const Sprite* ball, int number) {
    return ball && ball->getSpriteFrame() && ball->getSpriteFrame() == frameOf(skins()->getSkinImageName(number));
}

// A jumping "new_mark" among node's children.
bool hasNewMark(Node* node) {
    for (Node* child : node->getChildren())
        if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && sprite->getSpriteFrame() == frameOf("new_mark"))
            return true;
    return false;
}

class SkinList : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        runMainScene();
    }
    overlaySkin* open() {
        gm()->pushScene(SCENE_SKIN);
        step(12); // the screen slides into place
        return dynamic_cast<overlaySkin*>(gm()->getCurOverlay());
    }
    // The row showing skin number, scrolled into view.
    skinLineCell* rowOf(overlaySkin* screen, int number) {
        // Row 0 holds the free jewels, so skins start at row 1, three to a row: skin 40 is in row
        // 40 / 3 + 1 = 14 at column 40 % 3 = 1, and skin 80 in row 27 at column 2.
        const int row = number / 3 + 1;
        ListViewEx* list = screen->getListView();
        // The row's middle is put at the window's middle, before the lookup, because a row out of
        // view may have no cell. Near the ends the offset asked for can lie outside the list's
        // range.
        list->setScrollOffset(list->rowTop(row) + skinLineCell::kHeight / 2 - gm()->getWinSize().height / 2);
        return static_cast<skinLineCell*>(list->cellAtIndex(row));
    }
    skinOneCell* cellOf(overlaySkin* screen, int number) {
        skinLineCell* row = rowOf(screen, number);
        return row ? row->getSkinCell(number % 3) : nullptr;
    }
    // Touches are queued in window coordinates, so the design point is converted first. The step
    // after each half puts press and release in separate frames, and the id 7 makes them one
    // touch.
    void tapAt(Vec2 design) {
        Engine* e = Engine::getInstance();
        const Vec2 w = e->getView()->designToWindow(design);
        e->queueTouchBegan(7, w);
        step();
        e->queueTouchEnded(7, w);
        step();
    }
    // A tap offset points from the cell's centre.
    void tap(skinOneCell* cell, Vec2 offset = Vec2(0, 0)) {
        // ASSERT_NE leaves only this helper: with a null cell the failure is recorded, no tap is
        // sent and the calling test goes on.
        ASSERT_NE(cell, nullptr);
        tapAt(cell->convertToWorldSpace(offset));
    }
};

TEST_F(SkinList, AFreshInstallationShowsThreeOpenSkinsAndThePricesInTheirGroupColours) {
    overlaySkin* screen = open();
    ASSERT_NE(screen, nullptr);
    ListViewEx* list = screen->getListView();
    // One row for the free jewels and 81 / 3 = 27 rows for skins 0 to 80.
    EXPECT_EQ(list->numberOfCells(), 28);
    EXPECT_EQ(screen->getTitleLabel()->getParent(), list->getContainer()) << "the title scrolls with the rows";

    // Row 0 is the free-jewels row, its skin line hidden.
    list->scrollToTop();
    auto* top = static_cast<skinLineCell*>(list->cellAtIndex(0));
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->getFreeAdsRow(), nullptr);
    EXPECT_FALSE(top->getLineNode()->isVisible());

    // Prices and colours go by row of three: group g = number / 3 - 1 costs 32 + 4 * g and uses
    // palette entry g. Skin 40 gives g = 13 - 1 = 12 and 32 + 48 = 80. The cases must end with
    // skin 80, as the checks after the loop depend on where it leaves the list.
    struct Case {
        int number;
        bool open;
        std::int32_t price;
        int palette; // the colour of a closed cell, -1 for open ones
    } cases[] = {{0, true, 0, -1},  {1, true, 0, -1},    {2, true, 0, -1},     {3, false, 32, 0},   {5, false, 32, 0},
                 {6, false, 36, 1}, {40, false, 80, 12}, {78, false, 132, 25}, {80, false, 132, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        skinOneCell* cell = cellOf(screen, c.number);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getSkinNumber(), c.number);
        EXPECT_EQ(cell->isOpenShown(), c.open);
        EXPECT_EQ(cell->getCoverBox()->isVisible(), !c.open);
        EXPECT_EQ(cell->getPriceLabel()->isVisible(), !c.open);
        EXPECT_EQ(cell->getShownPrice(), c.price);
        EXPECT_EQ(showsSkin(cell->getBall(), c.number), c.open) << "a ball only on open skins";
        if (!c.open) {
            EXPECT_EQ(cell->getCoverBox()->getColor(), GameManager::getNumberColor(c.palette));
        }
        EXPECT_EQ(cell->getFrame()->getColor(), c.number == 0 ? Color3B(0, 255, 0) : Color3B(50, 50, 50))
            << "skin 0 selected";
    }
    // The static pointer refers to a cell on display, not to a skin. With the list at skin 80 the
    // row of skin 0 is gone, so it has to be null although skin 0 is still selected.
    EXPECT_EQ(skinOneCell::_checkedSkinCell, nullptr) << "skin 0 is out of view now";
    // The last row ends with skin 80.
    auto* last = static_cast<skinLineCell*>(list->cellAtIndex(27));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getSkinCell(2)->getSkinNumber(), 80);
    EXPECT_FLOAT_EQ(list->getScrollOffset(), list->getMaxScrollOffset()) << "the end of the list";
}

TEST_F(SkinList, ItOpensWithTheRowOfTheSelectedSkinCentred) {
    for (int selected : {0, 40, 80}) {
        SCOPED_TRACE(selected);
        // Lowering the remaining price by its whole amount opens the skin without spending jewels.
        // Both calls come before open() because the screen picks its scroll position while
        // opening.
        skins()->decNeedJewelForOpen(selected, skins()->getNeedJewelForOpen(selected));
        skins()->setCurSkinNo(selected);
        overlaySkin* screen = open();
        ASSERT_NE(screen, nullptr);
        ListViewEx* list = screen->getListView();
        // Rows near the top or bottom cannot be centred, so the expected offset is clamped to what
        // the list can scroll.
        const float centred = list->rowTop(selected / 3 + 1) + 75 - gm()->getWinSize().height / 2;
        EXPECT_FLOAT_EQ(list->getScrollOffset(), std::clamp(centred, 0.f, list->getMaxScrollOffset()));
        ASSERT_NE(skinOneCell::_checkedSkinCell, nullptr);
        EXPECT_EQ(skinOneCell::_checkedSkinCell->getSkinNumber(), selected);
        screen->onClose();
        step(2);
        EXPECT_EQ(skinOneCell::_checkedSkinCell, nullptr) << "cleared with the screen";
    }
}

// Skin 3 costs 32, so 31 and 32 jewels stand on either side of the limit. The buying round comes
// last and leaves the saved data that the end of the test loads.
TEST_F(SkinList, BuyingTakesTheWholePriceOrNothing) {
    struct Case {
        std::uint64_t jewels;
        bool bought;
    } cases[] = {{31, false}, {32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jewels);
        // A round must not inherit the purchase or the running scene of the one before. The jewels
        // are set after the reset so that it cannot overwrite them.
        gm()->resetForTesting();
        mainScene::resetForTesting();
        runMainScene();
        gm()->setJewelCnt(c.jewels);
        overlaySkin* screen = open();
        ASSERT_NE(screen, nullptr);
        skinOneCell* cell = cellOf(screen, 3);
        ASSERT_NE(cell, nullptr);
        lastEffect(); // what played before the tap
        const std::uint64_t effects = SoundManager::getInstance()->effectsPlayed();
        tap(cell);
        EXPECT_EQ(gm()->getJewelCnt(), c.bought ? 0u : c.jewels);
        // The catalogue holds the price still to pay, and 0 means open.
        EXPECT_EQ(skins()->getNeedJewelForOpen(3), c.bought ? 0 : 32);
        EXPECT_EQ(skins()->getCurSkinNo(), c.bought ? 3 : 0);
        EXPECT_EQ(cell->isOpenShown(), c.bought);
        EXPECT_EQ(showsSkin(cell->getBall(), 3), c.bought);
        EXPECT_EQ(skinOneCell::_checkedSkinCell == cell, c.bought);
        // Effect 506, then the click; nothing at all when nothing was bought.
        lastEffect();
        EXPECT_EQ(SoundManager::getInstance()->effectsPlayed(), effects + (c.bought ? 2 : 0));
        if (c.bought) {
            EXPECT_EQ(lastEffect(), 500);
        }
        EXPECT_EQ(gm()->getCurScene(), SCENE_SKIN) << "the screen stays";
        EXPECT_FALSE(skins()->isNew()) << "0 or 31 jewels against 32";
    }
    // The purchase and the choice were saved: a new start reads them back.
    gm()->resetForTesting();
    // The reset has to bring back the full price first; otherwise the 0 below could come from
    // memory rather than from the saved data.
    ASSERT_EQ(skins()->getNeedJewelForOpen(3), 32);
    privateInfo().load();
    EXPECT_EQ(skins()->getNeedJewelForOpen(3), 0);
    EXPECT_EQ(skins()->getCurSkinNo(), 3);
    EXPECT_EQ(gm()->getJewelCnt(), 0u);
}

TEST_F(SkinList, ABoughtSkinFlashesAndPlaysItsEffect) {
    gm()->setJewelCnt(100);
    overlaySkin* screen = open();
    skinOneCell* cell = cellOf(screen, 7);
    ASSERT_NE(cell, nullptr);
    // The flash is a sibling of the inner box, recognised by its draw order of 100000.
    auto flashes = [cell] {
        int n = 0;
        for (Node* child : cell->getInnerBox()->getParent()->getChildren())
            n += child->getLocalZOrder() == 100000;
        return n;
    };
    // Calling check directly leaves out the click of a tap, so 506 stays the last effect. Skin 7
    // is in group 7 / 3 - 1 = 1 and costs 36, leaving 100 - 36 = 64 jewels.
    EXPECT_TRUE(cell->check(true));
    EXPECT_EQ(lastEffect(), 506);
    EXPECT_EQ(gm()->getJewelCnt(), 64u);
    EXPECT_EQ(flashes(), 1) << "the flash over the box";
    step(30); // it fades out in 0.3 s and goes
    EXPECT_EQ(flashes(), 0);
    EXPECT_FALSE(cell->check(true)) << "selected already";
}

TEST_F(SkinList, ATapMovesTheSelectionAndASecondTapClosesTheScreen) {
    overlaySkin* screen = open();
    // Skins 0 and 2 share row 1, so the second lookup scrolls to the same place and both pointers
    // stay usable.
    skinOneCell* zero = cellOf(screen, 0);
    skinOneCell* two = cellOf(screen, 2);
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(skinOneCell::_checkedSkinCell, zero);

    // Anywhere on the frame counts, its right edge too.
    tap(two, Vec2(skinOneCell::kWidth / 2 - 5, -skinOneCell::kHeight / 2 + 5));
    EXPECT_EQ(skins()->getCurSkinNo(), 2);
    EXPECT_EQ(skinOneCell::_checkedSkinCell, two);
    EXPECT_EQ(two->getFrame()->getColor(), Color3B(0, 255, 0));
    EXPECT_EQ(zero->getFrame()->getColor(), Color3B(50, 50, 50));
    EXPECT_EQ(lastEffect(), 500);
    // Closing is delayed by 0.1 s, so a wrongly started one would show only after some frames.
    step(12);
    EXPECT_EQ(gm()->getCurScene(), SCENE_SKIN) << "choosing another skin keeps the screen";

    // Between two cells nothing happens.
    tap(zero, Vec2(skinLineCell::kCellSpacing / 2, 0));
    // The tap lands halfway between the centres of cells 0 and 1. Both skins are open, so hitting
    // either would have changed the selection from 2.
    EXPECT_EQ(skins()->getCurSkinNo(), 2);

    tap(two);
    EXPECT_EQ(gm()->getCurScene(), SCENE_SKIN) << "closes 0.1 s later";
    step(8);
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
    EXPECT_EQ(skinOneCell::_checkedSkinCell, nullptr);
}

TEST_F(SkinList, BallsAndNewMarksFollowTheCatalogue) {
    // The main menu's skins button shows the chosen skin, and the new mark while a closed
    // skin can be bought.
    struct Case {
        // The cheapest closed skin costs 32, so the mark is due at 32 jewels and not at 31. Skins
        // 1 and 2 are open from the start, so choosing them does not change what can be bought.
        std::uint64_t jewels;
        int selected;
        bool isNew;
    } cases[] = {{31, 1, false}, {32, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jewels);
        gm()->setJewelCnt(c.jewels);
        skins()->setCurSkinNo(c.selected);
        btnClassSkin* button = btnClassSkin::create(false);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(hasNewMark(button), c.isNew);
        bool ballShown = false;
        for (Node* child : button->getPicture()->getChildren())
            ballShown |= showsSkin(dynamic_cast<Sprite*>(child), c.selected);
        EXPECT_TRUE(ballShown);
    }

    // The play field's waiting ball and every launched ball show the selected skin.
    gm()->setJewelCnt(40);
    skins()->setCurSkinNo(0);
    gm()->startGame(-1, "");
    step(2);
    gameLayer* field = gm()->getGameLayer();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->getWaitingBall(), nullptr);
    // The ball is asked for again at each check instead of being kept, since choosing a skin
    // rebuilds it.
    EXPECT_TRUE(showsSkin(field->getWaitingBall(), 0));
    EXPECT_TRUE(hasNewMark(field->getWaitingBall()));

    gm()->pushScene(SCENE_SKIN);
    step(12);
    auto* screen = dynamic_cast<overlaySkin*>(gm()->getCurOverlay());
    ASSERT_NE(screen, nullptr);
    skinOneCell* cell = cellOf(screen, 4);
    tap(cell); // bought with 32 of the 40 jewels and selected
    EXPECT_EQ(skins()->getCurSkinNo(), 4);
    EXPECT_TRUE(showsSkin(field->getWaitingBall(), 4)) << "rebuilt at once";
    EXPECT_FALSE(hasNewMark(field->getWaitingBall())) << "8 jewels buy nothing";
    spBall* launched = spBall::create(-1, false);
    EXPECT_TRUE(showsSkin(launched, 4));
}

} // namespace
