/*
 * Lays out a single options row once and then refills it from the current settings. init builds a
 * box holding a title, a value text and a switch for whatever row comes later; resetData picks
 * which of them show and reads their state from the sound, language and game managers. A tap on
 * the switch changes the setting first and then runs resetData again, so the row keeps no copy of
 * the setting.
 */
#include "game/ui/optionCell.h"
#include "_common/LocalizeManager.h"
#include "_common/SoundManager.h"
#include "engine/scene/Label.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/cellButton.h"
#include "game/ui/edgeRoundBox.h"

using namespace qx;

optionCell* optionCell::create(float width) { return createWith<optionCell>(width); }

bool optionCell::init(float width) {
    if (!ListViewExCell::init()) return false;
    setContentSize(Size(width, kHeight));
    _box = edgeRoundBox::create(Size(width - 50, 120));
    if (!_box) return false;
    _box->setPosition(width / 2, 75);
    _box->setCascadeOpacityEnabled(true);
    addChild(_box, 100);
    // Children are placed in the box's own points, so the right-hand items are measured from the
    // box's width, not from the cell's.
    const float boxWidth = _box->getSize().width;
    _leftPos = Vec2(20, 60);
    _centerPos = Vec2(boxWidth / 2, 60);

    GameManager* gm = GameManager::getInstance();
    _title = LabelFactory::create("", gm->getFontSize(46), TextHAlignment::Left, LabelFactory::Weight::Bold);
    _value = LabelFactory::create("", gm->getFontSize(40), TextHAlignment::Right, LabelFactory::Weight::Bold);
    _switch = cellButton::createOnOff();
    if (!_title || !_value || !_switch) return false;
    _box->addChild(_title, 100);
    _value->setAnchorPoint(Vec2(1, 0.5f));
    _value->setPosition(boxWidth - 20, 60);
    _value->setVisible(false);
    _box->addChild(_value, 100);
    _switch->setPosition(boxWidth - 10, 60);
    _switch->setTouchEndedHandler([this](spriteButton*) { onClickOnOff(); });
    _box->addChild(_switch, 100);
    return true;
}

void optionCell::resetData(int row) {
    _row = row;
    // Rows 0, 1 and 2 ask for colours 1, 4 and 7. The switch takes the box's colour and gives back
    // the text colour that the title and value share.
    const Color3B c = _box->setColorWithNum(row * 3 + 1, false);
    const Color3B text = _switch->applyColor(c);
    _title->setColor(text);
    _value->setColor(text);
    // Hidden first because the cell may have shown the language row before; only a matching
    // language below brings the value back.
    _value->setVisible(false);

    LocalizeManager* texts = LocalizeManager::getInstance();
    SoundManager* sound = SoundManager::getInstance();
    switch (row) {
    case kMusic:
        _switch->setVisible(true);
        _switch->setOn(sound->isBGMOn());
        _title->setString(texts->getString("TEXT_MUSIC"));
        break;
    case kSound:
        _switch->setVisible(true);
        _switch->setOn(sound->isEFFNormalOn());
        _title->setString(texts->getString("TEXT_SOUND"));
        break;
    default: {
        _switch->setVisible(false);
        _title->setString(texts->getString("TEXT_LANGUAGE"));
        const std::string& selected = GameManager::getInstance()->getSelectedLanguage();
        for (int i = 0; i < GameManager::kLanguageCount; ++i) {
            const GameManager::Language& language = GameManager::getLanguage(i);
            if (selected != language.code) continue;
            // Entry 0 is shown in the current language, the others under the name in the table. If
            // no code matches, the value stays hidden.
            _value->setString(i == 0 ? texts->getString("Auto") : std::string(language.name));
            _value->setVisible(true);
            break;
        }
        break;
    }
    }
    _title->setAnchorPoint(Vec2(0, 0.5f));
    _title->setPosition(_leftPos);
}

void optionCell::onClickOnOff() {
    SoundManager* sound = SoundManager::getInstance();
    if (_row == kMusic) {
        // The old state is kept because setBGM has already changed it by the time the music is
        // paused or resumed.
        const bool wasOn = sound->isBGMOn();
        sound->setBGM(!wasOn);
        if (wasOn)
            sound->pauseBgm();
        else
            sound->resumeBgm();
    } else {
        sound->setEFFNormal(!sound->isEFFNormalOn());
    }
    sound->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    resetData(_row);
}
