/*
 * Tracks the newest scene layer, turns key releases into back presses and puts up a touch block.
 * The key listener lives from onEnter to onExit, and a key is acted on only while the popup queue
 * is empty. The block is a spriteButton without a handler; the busy indicator belongs to the game,
 * reached through appHooks and tracked by its own flag.
 */
#include "_common/_baseSceneLayer.h"
#include "_common/_basePopupLayer.h"
#include "_common/appCustomizeInfo.h"
#include "_common/widgets/spriteButton.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"

using namespace qx;

namespace {
constexpr int kBackKeyPriority = 10;
}

_baseSceneLayer::_baseSceneLayer() { _currentLayer = this; }

_baseSceneLayer::~_baseSceneLayer() {
    // A newer layer may be built before this one is destroyed, and its registration must stay.
    if (_currentLayer == this) _currentLayer = nullptr;
}

bool _baseSceneLayer::init() { return Layer::init(); }

void _baseSceneLayer::onEnter() {
    Layer::onEnter();
    if (_keyListener) return;
    _keyListener = EventListenerKeyboard::create();
    _keyListener->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_keyListener, kBackKeyPriority);
}

void _baseSceneLayer::onExit() {
    if (_keyListener) {
        Engine::getInstance()->getEventDispatcher()->removeEventListener(_keyListener);
        _keyListener = nullptr;
    }
    Layer::onExit();
}

void _baseSceneLayer::onKeyReleased(KeyCode, Event* event) {
    // Returning without stopping the event leaves it for the popup's own listener.
    if (!_basePopupLayer::getPopupQueue().empty()) return;
    // One layer acts on a key: without this a popup closed by the key would let a layer
    // listening after it act on the same key.
    if (event) event->stopPropagation();
    onAndroidBackPress();
}

void _baseSceneLayer::showNoTouch(bool indicator, int zOrder) {
    if (!_noTouch) {
        _noTouch = spriteButton::createWithSize(getContentSize());
        // A spriteButton anchors at its centre; the corner anchor makes it cover the layer from
        // its origin.
        _noTouch->setAnchorPoint(Vec2(0, 0));
        _noTouch->setPosition(0, 0);
        addChild(_noTouch, zOrder);
    } else {
        reorderChild(_noTouch, zOrder);
    }
    if (indicator && !_indicatorShown) {
        _indicatorShown = true;
        appHooks().showIndicator(this);
    } else if (!indicator && _indicatorShown) {
        _indicatorShown = false;
        appHooks().hideIndicator(this);
    }
}

void _baseSceneLayer::hideNoTouch() {
    if (_indicatorShown) {
        _indicatorShown = false;
        appHooks().hideIndicator(this);
    }
    if (_noTouch) {
        _noTouch->removeFromParent();
        _noTouch = nullptr;
    }
}
