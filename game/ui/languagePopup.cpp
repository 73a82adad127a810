/*
 * Shows a dark layer over the screen with one button for the automatic choice and one for each
 * language. init builds the buttons through makeBtn, which places them with buttonPosition and
 * marks the current choice. A tap goes to onClickLang, which stores the choice and, if it changed,
 * saves and rebuilds the screen so that its texts are made anew; otherwise it just closes the
 * popup.
 */
#include "game/ui/languagePopup.h"
#include "_common/LocalizeManager.h"
#include "_common/SoundManager.h"
#include "_common/widgets/spriteButton.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/gameLayer.h"
#include "game/ui/LabelFactory.h"

using namespace qx;

namespace {
const Color3B kSelected(240, 240, 240);
const Color3B kOther(100, 100, 100);
const Color3B kOtherText(170, 170, 170);
} // namespace

// Index 0 is alone at the top; the others fill two columns, odd ones on the left, in rows 110
// points apart. Indexes 1 and 2 give k = 1 and index 3 gives k = 2. Two 300-wide buttons centred
// 154 points either side of the middle span 608, the width of the top button, with a gap of 8.
Vec2 languagePopup::buttonPosition(int index) {
    const Size win = GameManager::getInstance()->getWinSize();
    const float top = win.height / 2 + 325;
    if (index <= 0) return {win.width / 2, top};
    const int k = (index + 1) / 2;
    const float x = index % 2 == 1 ? win.width / 2 - 154 : win.width / 2 + 154;
    return {x, top - 110 * float(k)};
}

bool languagePopup::init() {
    if (!_basePopupLayer::init()) return false;
    const Size win = GameManager::getInstance()->getWinSize();
    addChild(ColorLayer::create(Color4B(0, 0, 0, 230), win.width, win.height), 0);
    // Touches outside the buttons go nowhere.
    if (spriteButton* blocker = spriteButton::createWithSize(win)) {
        // Placed by its corner at the origin, so a blocker of the window's size covers the whole
        // window.
        blocker->setAnchorPoint(Vec2(0, 0));
        addChild(blocker, 0);
    }
    makeBtn(0, LocalizeManager::getInstance()->getString("Auto"), true);
    // Starts at 1 because index 0 is the automatic entry made above with a localized name.
    for (int i = 1; i < GameManager::kLanguageCount; ++i)
        makeBtn(i, GameManager::getLanguage(i).name, false);
    return true;
}

void languagePopup::makeBtn(int index, const std::string& text, bool wide) {
    GameManager* gm = GameManager::getInstance();
    // Decided only while the button is built; no recolouring is needed, as a tap closes or
    // rebuilds the popup.
    const bool selected = gm->getSelectedLanguage() == GameManager::getLanguage(index).code;
    const Size size(wide ? 608 : 300, kButtonHeight);
    NineSliceSprite* edge = NineSliceSprite::createWithSpriteFrameName("round_edge_16_44", Rect(21, 21, 2, 2));
    // If the edge frame is missing, the button still works, showing only its text.
    spriteButton* button = edge ? spriteButton::createWithNineSlice(edge, size) : spriteButton::createWithSize(size);
    if (!button) return;
    if (edge) edge->setColor(selected ? kSelected : kOther);
    if (Label* label =
            LabelFactory::create(text, gm->getFontSize(46), TextHAlignment::Center, LabelFactory::Weight::Bold)) {
        label->setColor(selected ? kSelected : kOtherText);
        label->setPosition(size.width / 2, size.height / 2);
        // A long name keeps inside its button.
        if (label->getContentSize().width > size.width - 30)
            label->setScale((size.width - 30) / label->getContentSize().width);
        button->addChild(label, 100);
    }
    button->setTag(index);
    button->setPosition(buttonPosition(index));
    button->setTouchEndedHandler([this, index](spriteButton*) { onClickLang(index); });
    addChild(button, 10);
}

void languagePopup::onClickLang(int index) {
    RefPtr<languagePopup> keep(this); // rebuilding the screen removes the popup
    GameManager* gm = GameManager::getInstance();
    const bool changed = gm->selectUserLanguage(GameManager::getLanguage(index).code);
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    if (!changed) {
        // The base version is called directly because this class's onClose would play the click a
        // second time.
        _basePopupLayer::onClose();
        return;
    }
    // The new choice is saved before the rebuild starts.
    gm->saveAllData();
    gm->refreshPopupScene();
    // The play field, when there is one, has its texts refreshed separately from the rebuilt
    // screen.
    if (gameLayer* field = gm->getGameLayer()) field->refreshLocalize();
    // A screen that is not rebuilt with the popup in it (none today) still loses it.
    if (getParent()) _basePopupLayer::onClose();
}

void languagePopup::onClose() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    _basePopupLayer::onClose();
}
