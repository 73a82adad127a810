/*
 * Shows the stored best score and best perfect count side by side as one centred line. refresh
 * reads both from GameManager, so chkScore and chkPerfect store a new best first and then refresh
 * with the blink for their own text. refresh uses both labels unchecked, which is why init fails
 * without them.
 */
#include "game/ui/highScoreLabel.h"
#include "_common/LocalizeManager.h"
#include "_common/StrUtil.h"
#include "engine/actions/Blink.h"
#include "engine/scene/Label.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include <algorithm>

using namespace qx;

namespace {
const Color3B kColour(251, 134, 13);
constexpr float kMaxWidth = 330.f;
} // namespace

highScoreLabel* highScoreLabel::create() { return createWith<highScoreLabel>(); }

bool highScoreLabel::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    const float size = GameManager::getInstance()->getFontSize(22);
    _best = LabelFactory::create("", size);
    _perfect = LabelFactory::create("", size);
    if (!_best || !_perfect) return false;
    _best->setColor(kColour);
    _best->setAnchorPoint(Vec2(0, 0.5f));
    _perfect->setColor(kColour);
    // Anchored at its right edge, so that the position `total` puts its left edge where the best
    // text ends.
    _perfect->setAnchorPoint(Vec2(1, 0.5f));
    addChild(_best);
    addChild(_perfect);
    refresh(0);
    return true;
}

void highScoreLabel::refreshLocalize() {
    LabelFactory::refreshFont(_best);
    LabelFactory::refreshFont(_perfect);
    refresh(0);
}

void highScoreLabel::refresh(int blink) {
    GameManager* gm = GameManager::getInstance();
    LocalizeManager* texts = LocalizeManager::getInstance();
    const std::uint64_t best = gm->getHighScore();
    const std::uint64_t perfect = gm->getHighPerfect();
    _best->setVisible(best > 0);
    _best->setString(best > 0 ? StrUtil::format("%s:%s", texts->getString("TEXT_BEST").c_str(),
                                                StrUtil::toNumberCommaVal(best).c_str())
                              : "");
    _perfect->setVisible(perfect > 0);
    _perfect->setString(perfect > 0 ? StrUtil::format("(P:%s)", StrUtil::toNumberCommaVal(perfect).c_str()) : "");
    // A hidden text counts as width 0, so the other one is centred alone.
    const float bestWidth = best > 0 ? _best->getContentSize().width : 0;
    const float perfectWidth = perfect > 0 ? _perfect->getContentSize().width : 0;
    const float total = bestWidth + perfectWidth;
    _best->setPosition(0, 0);
    _perfect->setPosition(total, 0);
    setContentSize(Size(total, 0));
    if (blink == 1) _best->runAction(Blink::create(0.3f, 3));
    if (blink == 2) _perfect->runAction(Blink::create(0.3f, 3));
    // Widths of 300 and 140 total 440, which gives 330 / 440 = 0.75; at 330 or less the scale
    // returns to 1.
    setScale(total > kMaxWidth ? kMaxWidth / total : 1.0f);
}

void highScoreLabel::chkScore(std::uint64_t score) {
    GameManager* gm = GameManager::getInstance();
    // An equal score is no new best, so it is neither stored nor blinked.
    if (score <= gm->getHighScore()) return;
    gm->setHighScore(score);
    gm->bestChangedFlag = 1;
    refresh(1);
}

void highScoreLabel::chkPerfect(std::uint64_t perfect) {
    GameManager* gm = GameManager::getInstance();
    if (perfect <= gm->getHighPerfect()) return;
    // Stored before refresh(2), which reads the count back; the other way round the old number
    // would blink.
    gm->setHighPerfect(perfect);
    gm->bestChangedFlag = 1;
    refresh(2);
}
