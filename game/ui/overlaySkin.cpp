/*
 * Runs the skin list as its own data source and delegate: it opens at the selected skin's row,
 * hands each tap to the row it landed on, and closes after a short delay when the row reports a
 * tap on the skin already selected. The selected cell is a static pointer shared with skinOneCell,
 * so it is cleared when this screen goes.
 */
#include "game/ui/overlaySkin.h"
#include "_common/LocalizeManager.h"
#include "engine/scene/Label.h"
#include "game/flow/GameManager.h"
#include "game/flow/skinManager.h"
#include "game/ui/skinLineCell.h"
#include "game/ui/skinOneCell.h"

using namespace qx;

namespace {
constexpr float kTopMargin = 110;
constexpr float kBottomMargin = 120;
constexpr const char* kCloseKey = "overlaySkin.close";
} // namespace

overlaySkin::~overlaySkin() { skinOneCell::_checkedSkinCell = nullptr; }

bool overlaySkin::init() {
    if (!overlayEtcBase::init()) return false;
    setCascadeOpacityEnabled(true);
    const Size win = GameManager::getInstance()->getWinSize();

    _list = ListViewEx::create(this, win);
    if (!_list) return false;
    _list->setDelegate(this);
    _list->setLeadingMargin(kTopMargin);
    _list->setTrailingMargin(kBottomMargin);
    _list->setBounceable(false);
    _list->setCascadeOpacityEnabled(true);
    addChild(_list, 10);
    _list->reloadData();

    // Row 0 holds no skins, hence the + 1: skin 7 gives 7 / 3 + 1 = row 3.
    const int row = skinManager::getInstance()->getCurSkinNo() / skinLineCell::kCellsPerRow + 1;
    // Brings the middle of that row to the middle of the window.
    _list->setScrollOffset(_list->rowTop(row) + skinLineCell::kHeight / 2 - win.height / 2);

    // A short list still scrolls a little (10 points), so that it feels like a list.
    if (_list->getContentHeight() <= win.height) {
        _list->setTrailingMargin(win.height - _list->getContentHeight() + kBottomMargin + 10);
        _list->reloadData();
    }
    if (Label* title = getTitleLabel()) {
        title->setString(LocalizeManager::getInstance()->getString("TITLE_BALLS"));
        title->removeFromParentAndCleanup(false);
        title->setPosition(win.width / 2, _list->getContentHeight() - 56);
        _list->getContainer()->addChild(title, 10000);
        resizeTitle();
    }
    return true;
}

Size overlaySkin::cellSizeForTable(ListViewEx* view) {
    return Size(view->getContentSize().width, skinLineCell::kHeight);
}

ListViewExCell* overlaySkin::tableCellAtIndex(ListViewEx* view, int idx) {
    auto* row = static_cast<skinLineCell*>(view->dequeueCell());
    if (!row) row = skinLineCell::create(view->getContentSize().width);
    if (row) row->resetData(idx);
    return row;
}

void overlaySkin::tableCellTouchedAt(ListViewEx* view, ListViewExCell* cell, const Vec2& pointInCell) {
    // While the delayed close is pending, further taps are dropped, so the selection can't change
    // any more.
    if (isScheduled(kCloseKey)) return;
    if (static_cast<skinLineCell*>(cell)->clickTest(pointInCell))
        scheduleOnce([this](float) { onClose(); }, kCloseDelaySeconds, kCloseKey);
}

void overlaySkin::onClose() {
    // Another way of closing may come first; the pending call must not close the screen again.
    unschedule(kCloseKey);
    if (_list) {
        // The list must not call back into this screen once it is closing.
        _list->setDataSource(nullptr);
        _list->setDelegate(nullptr);
    }
    overlayEtcBase::onClose();
}
