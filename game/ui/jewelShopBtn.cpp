/*
 * Wraps a jewelLabel with the player's count in a fixed touch area and passes refresh on to it;
 * the framed flag decides only anchors, position and scale.
 */
#include "game/ui/jewelShopBtn.h"
#include "game/ui/jewelLabel.h"

using namespace qx;

jewelShopBtn* jewelShopBtn::create(bool framed) { return createWith<jewelShopBtn>(framed); }

bool jewelShopBtn::init(bool framed) {
    if (!spriteButton::init(Size(200, 100), nullptr)) return false;
    _counter = jewelLabel::create(-1, false);
    if (!_counter) return false;
    addChild(_counter, 5000);
    if (framed) {
        setAnchorPoint(Vec2(1, 1));
        _counter->setAnchorPoint(Vec2(1, 0.5f));
        // Not centred, so the counter grows leftwards from x = 190.
        _counter->setPosition(190, 50);
    } else {
        setAnchorPoint(Vec2(0.5f, 1));
        _counter->setAnchorPoint(Vec2(0.5f, 0.5f));
        _counter->setPosition(100, 50);
        // Centres the pair on x = 100, half of the 200-point width.
        _counter->setCentred(true);
        setScale(0.56f);
    }
    return true;
}

void jewelShopBtn::refresh() {
    if (_counter) _counter->refresh();
}
