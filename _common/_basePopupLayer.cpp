/*
 * Keeps open popups in _popupQueue, last opened at the back, so that a released key reaches only
 * the top one. Entering adds the popup and its key listener; leaving takes both away. A full-size
 * button can also be laid over the popup to catch touches.
 */
#include "_common/_basePopupLayer.h"
#include "_common/widgets/spriteButton.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include <algorithm>

using namespace qx;

namespace {
constexpr int kBackKeyPriority = 10;
constexpr int kFrontZ = 999999;
} // namespace

_basePopupLayer::~_basePopupLayer() { removeSelfFromPopupQueue(); }

bool _basePopupLayer::init() { return Layer::init(); }

void _basePopupLayer::onEnter() {
    Layer::onEnter();
    _popupQueue.push_back(this);
    if (_keyListener) return;
    _keyListener = EventListenerKeyboard::create();
    _keyListener->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_keyListener, kBackKeyPriority);
}

void _basePopupLayer::onExit() {
    if (_keyListener) {
        Engine::getInstance()->getEventDispatcher()->removeEventListener(_keyListener);
        _keyListener = nullptr;
    }
    removeSelfFromPopupQueue();
    Layer::onExit();
}

void _basePopupLayer::onKeyReleased(KeyCode, Event* event) {
    // Each popup on screen has its own listener, so those below the top must ignore the key.
    if (_popupQueue.empty() || _popupQueue.back() != this) return;
    if (event) event->stopPropagation(); // the key is this popup's alone
    onAndroidBackPress();
}

void _basePopupLayer::onClose() {
    removeSelfFromPopupQueue();
    removeFromParent();
}

// Does nothing when the popup is no longer queued, so onClose, onExit and the destructor can each
// call it.
void _basePopupLayer::removeSelfFromPopupQueue() {
    auto it = std::find(_popupQueue.begin(), _popupQueue.end(), this);
    if (it != _popupQueue.end()) _popupQueue.erase(it);
}

// A repeated call keeps the existing button and changes only its callback and z order.
void _basePopupLayer::showNoTouch(bool front, std::function<void()> callback) {
    _noTouchCallback = std::move(callback);
    const int z = front ? kFrontZ : 0;
    if (!_noTouch) {
        _noTouch = spriteButton::createWithSize(getContentSize());
        _noTouch->setAnchorPoint(Vec2(0, 0));
        _noTouch->setPosition(0, 0);
        _noTouch->setTouchEndedHandler([this](spriteButton*) {
            if (_noTouchCallback) {
                // Calls a copy, so the callback may itself call showNoTouch and replace
                // _noTouchCallback while running.
                auto cb = _noTouchCallback;
                cb();
            }
        });
        addChild(_noTouch, z);
    } else {
        reorderChild(_noTouch, z);
    }
}

void _basePopupLayer::hideNoTouch() {
    if (_noTouch) {
        _noTouch->removeFromParent();
        // Clearing the pointer makes the next showNoTouch create a new button.
        _noTouch = nullptr;
    }
}
