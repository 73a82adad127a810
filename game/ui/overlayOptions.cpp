/*
 * Acts as data source and delegate of its own list, and hangs the title and the version label
 * inside the list's container so that they scroll with the rows. init has to settle the margins
 * before it places those two, because their heights are measured from the final content height.
 * Cells are recycled and refilled by index whenever the list asks for one.
 */
#include "game/ui/overlayOptions.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/SoundManager.h"
#include "engine/scene/Label.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/languagePopup.h"
#include "game/ui/optionCell.h"

using namespace qx;

namespace {
constexpr float kTopMargin = 110;
constexpr float kBottomMargin = 120;
} // namespace

bool overlayOptions::init() {
    if (!overlayEtcBase::init()) return false;
    setCascadeOpacityEnabled(true);
    GameManager* gm = GameManager::getInstance();
    const Size win = gm->getWinSize();

    _list = ListViewEx::create(this, win);
    if (!_list) return false;
    _list->setDelegate(this);
    _list->setLeadingMargin(kTopMargin);
    _list->setTrailingMargin(kBottomMargin);
    _list->setBounceable(false);
    addChild(_list, 10);
    _list->reloadData();
    // A short list still scrolls a little (10 points), so that it feels like a list.
    if (_list->getContentHeight() <= win.height) {
        // Replaces the 120 margin by the shortfall plus 130. With a 960-high window and a content
        // of 680 it becomes 410, which makes the content 970.
        _list->setTrailingMargin(win.height - _list->getContentHeight() + kBottomMargin + 10);
        _list->reloadData();
    }
    // Read only after the possible second reload; an earlier value would put both labels too low
    // on a short list.
    const float total = _list->getContentHeight();
    if (Label* title = getTitleLabel()) {
        title->setString(LocalizeManager::getInstance()->getString("TITLE_OPTION"));
        // A node has one parent at a time, so the title leaves the screen before it joins the
        // container.
        title->removeFromParentAndCleanup(false);
        title->setPosition(win.width / 2, total - 56);
        _list->getContainer()->addChild(title, 10000);
        resizeTitle();
    }
    if (Label* version = LabelFactory::create("v" + PlatformManager::getInstance()->getAppVersion(),
                                              gm->getFontSize(24), TextHAlignment::Right)) {
        version->setAnchorPoint(Vec2(1, 0));
        version->setPosition(win.width - 30, total - 120);
        version->setColor(Color3B(150, 150, 150));
        _list->getContainer()->addChild(version, 10000);
    }
    _list->scrollToTop();
    return true;
}

Size overlayOptions::cellSizeForTable(ListViewEx* view) {
    return Size(view->getContentSize().width, optionCell::kHeight);
}

ListViewExCell* overlayOptions::tableCellAtIndex(ListViewEx* view, int idx) {
    auto* cell = static_cast<optionCell*>(view->dequeueCell());
    if (!cell) cell = optionCell::create(view->getContentSize().width);
    if (cell) cell->resetData(idx);
    return cell;
}

void overlayOptions::tableCellTouched(ListViewEx* view, ListViewExCell* cell) {
    // Only the language row reacts here, and not while a popup is up, so a second tap can't stack
    // another.
    if (cell->getIdx() != optionCell::kLanguage || languagePopup::_this) return;
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    if (languagePopup* popup = languagePopup::create()) addChild(popup, 10000);
}

void overlayOptions::jewelChanged() {
    if (_list) _list->reloadData();
}
