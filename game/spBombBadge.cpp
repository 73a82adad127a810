/*
 * Draws a small disc that shows either a count or a video picture, with a ring over it while a
 * wait runs. setNumber switches between the two, and the _waitRing pointer is the badge's timer
 * state: startTimer sets it, stopTimer clears it and hasTimer reads it. When the ring runs out,
 * timerFinished clears it and then tells the chance label.
 */
#include "game/spBombBadge.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/ProgressTo.h"
#include "engine/actions/Sequence.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/RadialProgress.h"
#include "game/ui/chanceLabel.h"
#include "game/ui/uiFontLabel.h"
#include <algorithm>

using namespace qx;

namespace {
const Color3B kIconColour(20, 20, 20);
constexpr float kWaitSeconds = 60.f;
} // namespace

spBombBadge* spBombBadge::create() { return createWith<spBombBadge>(); }

bool spBombBadge::init() {
    if (!Sprite::init()) return false;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("circle_100");
    if (!frame) return false;
    setSpriteFrame(frame);
    setColor(Color3B(240, 240, 240));
    setScale(0.4f);
    const Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    _videoIcon = Sprite::createWithSpriteFrameName("video_clip");
    if (_videoIcon) {
        _videoIcon->setScale(0.6f);
        _videoIcon->setColor(kIconColour);
        _videoIcon->setPosition(centre);
        addChild(_videoIcon, 100);
    }
    _countLabel = uiFontLabel::create(uiFontLabel::TYPE_6);
    if (_countLabel) {
        // An anchor slightly above the middle lowers the text by 4 per cent of its height.
        _countLabel->setAnchorPoint(Vec2(0.5f, 0.54f));
        _countLabel->setColor(kIconColour);
        _countLabel->setPosition(centre);
        addChild(_countLabel, 100);
    }
    // Both children start out visible, so this first call hides the video picture.
    setNumber(1);
    return true;
}

void spBombBadge::setNumber(std::uint64_t count) {
    if (count != 0) {
        if (_videoIcon) _videoIcon->setVisible(false);
        if (_countLabel) {
            _countLabel->setVisible(true);
            _countLabel->setScale(1);
            _countLabel->setString(std::to_string(std::min<std::uint64_t>(count, 999)));
            const float width = _countLabel->getContentSize().width;
            // Fits the text into a width of 70 but never enlarges it beyond 1.3: a width of 100
            // gives 0.7, and a width of 40 would give 1.75 and is held at 1.3. An empty width
            // skips the division.
            _countLabel->setScale(width > 0 ? std::min(70.f / width, 1.3f) : 1.3f);
        }
        return;
    }
    if (_countLabel) _countLabel->setVisible(false);
    if (_videoIcon) _videoIcon->setVisible(true);
}

void spBombBadge::startTimer() {
    // Drops a running ring first, so there is at most one and a restart gets the full time again.
    stopTimer();
    Sprite* gauge = Sprite::createWithSpriteFrameName("result_guage");
    if (!gauge) return;
    _waitRing = RadialProgress::create(gauge);
    _waitRing->setReverseDirection(true);
    _waitRing->setScale(0.5f);
    _waitRing->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    _waitRing->setPercentage(100);
    addChild(_waitRing, 1000);
    _waitRing->runAction(
        Sequence::create(ProgressTo::create(kWaitSeconds, 0), CallFunc::create([this] { timerFinished(); })));
}

void spBombBadge::stopTimer() {
    if (!_waitRing) return;
    _waitRing->stopAllActions();
    _waitRing->removeFromParent();
    _waitRing = nullptr;
}

void spBombBadge::timerFinished() {
    // The ring is cleared before the label is told, so hasTimer is already false inside
    // finishAdsTimer.
    stopTimer();
    if (chanceLabel::_this) chanceLabel::_this->finishAdsTimer();
}
