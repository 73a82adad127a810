/*
 * Builds the main menu from top to bottom: title, best result, play button, then, if there are
 * save points, a picker for them, and a row of buttons near the lower edge. The save point count
 * is fetched first because it decides the spacing, the play button's height and whether the rate
 * button appears. Almost everything hangs on one content node that shrinks on low windows; the
 * jewel counter is attached to the screen itself.
 */
#include "game/ui/overlayMain.h"
#include "_common/LocalizeManager.h"
#include "_common/SoundManager.h"
#include "engine/scene/Label.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/bestScore.h"
#include "game/ui/btnClassRanking.h"
#include "game/ui/btnClassRate.h"
#include "game/ui/btnClassSetting.h"
#include "game/ui/btnClassSkin.h"
#include "game/ui/edgeRoundBox.h"
#include "game/ui/jewelShopBtn.h"
#include "game/ui/savePoint.h"
#include "game/ui/titleFrameNode.h"

using namespace qx;

namespace {
constexpr int kContentZ = 5000;
constexpr int kJewelZ = 50000;
constexpr float kDesignHeight = 960;
} // namespace

bool overlayMain::init() {
    if (!baseOverlay::init()) return false;
    GameManager* gm = GameManager::getInstance();
    const Size win = gm->getWinSize();
    const float cx = win.width / 2;

    _jewels = jewelShopBtn::create(true);
    if (_jewels) {
        _jewels->setAnchorPoint(Vec2(1, 0.5f));
        _jewels->setPosition(win.width, win.height - 50);
        addChild(_jewels, kJewelZ);
    }

    _content = Node::create();
    _content->setContentSize(win);
    _content->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Anchored and placed at the window's centre, so the scaling below shrinks the layout evenly
    // towards the middle.
    _content->setPosition(cx, win.height / 2);
    // A window 800 high gives 800 / 960, about 0.83. Taller windows are not scaled up.
    if (win.height < kDesignHeight) _content->setScale(win.height / kDesignHeight);
    addChild(_content, 0);

    savePoint::Entries entries;
    _savePointCount = gm->getSavePointDataCnt(entries);
    const bool withSavePoints = _savePointCount > 0;
    // Measured from the window's centre, the title is at +326. Without save points the best result
    // is at +146 and the play button at -54; with them they are at +226 and +106, which leaves
    // room for the picker from +46 down.
    const float gapToBest = withSavePoints ? 100 : 180;
    const float gapToPlay = withSavePoints ? 120 : 200;
    const Size playSize(300, withSavePoints ? 90 : 140);

    float y = win.height / 2 + 326;
    _title = titleFrameNode::create();
    if (_title) {
        _title->setPosition(cx, y);
        _content->addChild(_title, kContentZ);
    }
    y -= gapToBest;
    // Kept because y moves on, and the rate button is later set level with the best result.
    const float bestY = y;
    _best = bestScore::create(false);
    if (_best) {
        _best->setPosition(cx, y);
        _content->addChild(_best, kContentZ);
    }
    y -= gapToPlay;
    if (edgeRoundBox* box = edgeRoundBox::create(playSize)) {
        box->setColorWithNum(15, true);
        _play = spriteButton::createWithNineSlice(box, playSize);
        if (_play) {
            if (Label* text = LabelFactory::create(LocalizeManager::getInstance()->getString("TEXT_PLAY"),
                                                   gm->getFontSize(40), TextHAlignment::Center)) {
                text->setAnchorPoint(Vec2(0.5f, 0.5f));
                text->setPosition(playSize.width / 2, playSize.height / 2);
                const float width = text->getContentSize().width;
                // Leaves 10 points on each side: a text 350 wide on the 300 wide button is scaled
                // to 280 / 350 = 0.8.
                if (width > playSize.width - 20) text->setScale((playSize.width - 20) / width);
                box->addChild(text, 10);
            }
            _play->setPosition(cx, y);
            _play->setTouchEndedHandler([this](spriteButton*) { onPlay(); });
            _content->addChild(_play, kContentZ);
        }
    }
    if (withSavePoints) {
        _savePoint = savePoint::create(_savePointCount, entries);
        if (_savePoint) {
            // The picker hangs from its top edge, 60 below the play button's centre.
            _savePoint->setPosition(cx, y - 60);
            _content->addChild(_savePoint, kContentZ);
        }
    }

    const float rowY = win.height / 2 - 310;
    const std::pair<spriteButton*, float> row[] = {{btnClassSetting::create(false), cx - 200},
                                                   {btnClassSkin::create(false), cx},
                                                   {btnClassRanking::create(false), cx + 200}};
    for (auto [button, x] : row)
        if (button) {
            button->setPosition(x, rowY);
            _content->addChild(button, kContentZ);
        }
    if (withSavePoints) {
        _rate = btnClassRate::create(true);
        if (_rate) {
            _rate->setPosition(win.width - 100, bestY);
            _content->addChild(_rate, kContentZ);
        }
    }
    return true;
}

void overlayMain::onPlay() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    GameManager* gm = GameManager::getInstance();
    // Cleared before the start, so that a game begun here does not count as a continued one.
    gm->setGameContinueMode(false);
    gm->startGame(-1, "");
}

Vec2 overlayMain::getPlayButtonPosition() const {
    // Without a button the window's centre stands in, so callers always get a usable point.
    if (!_play) {
        const Size win = GameManager::getInstance()->getWinSize();
        return {win.width / 2, win.height / 2};
    }
    // Converting the button's own centre takes the content node's scale and position into account,
    // which getPosition would not.
    return _play->convertToWorldSpace(Vec2(_play->getContentSize().width / 2, _play->getContentSize().height / 2));
}
