/*
 * Keeps a stream of shrinking dots moving along the node's y axis. init spreads a full set over
 * the path so the guide is complete at once; then each dot of index 0 schedules its successor,
 * while update moves the dots and drops finished ones.
 */
#include "game/spGuideArrow.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Sprite.h"
#include "game/ui/speedLabel.h"

#include <algorithm>

using namespace qx;

spGuideArrow* spGuideArrow::create() { return createWith<spGuideArrow>(); }

bool spGuideArrow::init() {
    if (!Node::init()) return false;
    for (int i = 0; i < kDots; ++i)
        makeNewDot(i);
    scheduleUpdate();
    return true;
}

void spGuideArrow::makeNewDot(int index) {
    Sprite* dot = Sprite::createWithSpriteFrameName("circle_100");
    if (!dot) return;
    dot->setColor(Color3B(255, 255, 160));
    addChild(dot, 10);
    // Index 0 gives 1, so y 0 and scale 0.12; index 7 gives 0.5, so y 150 and scale 0.07.
    const float ahead = float(kDots - index) / kDots;
    dot->setScale(ahead * 0.1f + 0.02f);
    dot->setPosition(0, kLength * (1 - ahead));
    const float d = speedLabel::getDur(ahead * 5);
    _dots.push_back({dot, dot->getPositionY(), dot->getScale(), 0.f, d});
    // Only index 0 continues the chain; otherwise every starting dot would begin a stream of its
    // own.
    if (index == 0)
        runAction(Sequence::create(DelayTime::create(d / kDots), CallFunc::create([this] { makeNewDotContinue(); })));
}

void spGuideArrow::makeNewDotContinue() { makeNewDot(0); }

void spGuideArrow::update(float dt) {
    // Linear like a move and a scale action over the dot's duration; a finished dot goes.
    for (std::size_t i = 0; i < _dots.size();) {
        Dot& dot = _dots[i];
        dot.elapsed += dt;
        const float t = dot.duration > 0 ? std::min(1.f, dot.elapsed / dot.duration) : 1.f;
        dot.sprite->setPosition(0, dot.startY + (kLength - dot.startY) * t);
        dot.sprite->setScale(dot.startScale + (0.02f - dot.startScale) * t);
        if (t >= 1.f) {
            dot.sprite->removeFromParent();
            // The erase moves the next dot into slot i and ends the use of the dot reference, so
            // the loop continues without advancing.
            _dots.erase(_dots.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
}
