/*
 * Builds the hint in one pass: the label comes first because the node and its box take their size
 * from the text, and a repeating action then blinks the label by itself.
 */
#include "game/ui/textMsgLabel.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include <algorithm>

using namespace qx;

textMsgLabel* textMsgLabel::create(const std::string& text) { return createWith<textMsgLabel>(text); }

bool textMsgLabel::init(const std::string& text) {
    _label = LabelFactory::create(text, GameManager::getInstance()->getFontSize(36), TextHAlignment::Center);
    if (!_label) return false;
    const Size textSize = _label->getContentSize();
    // A 500 x 40 text gives 560 x 90: 30 points of margin on either side, while the height falls
    // back to its minimum.
    const Size size(std::max(440.f, textSize.width + 60), std::max(90.f, textSize.height + 20));
    setContentSize(size);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Without the frame the hint still works, as bare text.
    if (NineSliceSprite* box = NineSliceSprite::createWithSpriteFrameName("round_box_16_40", Rect(19, 19, 2, 2))) {
        box->setContentSize(size);
        box->setColor(Color3B(50, 50, 50));
        box->setOpacity(128);
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        box->setPosition(size.width / 2, size.height / 2);
        addChild(box, 10);
    }
    _label->setPosition(size.width / 2, size.height / 2);
    addChild(_label, 20);
    // The action runs on the label, not the node, so the box keeps its opacity of 128. One round
    // takes 3.5 s.
    _label->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(1), FadeOut::create(2), FadeIn::create(0.5f))));
    return true;
}
