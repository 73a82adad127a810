#pragma once
// The base of layers shown on top of a screen. Popups on stage form a queue in the order
// they entered; the back key reaches only the last one (the topmost).
#include "engine/core/Engine.h"
#include "engine/scene/Layer.h"
#include <functional>
#include <list>

namespace qx {
class Event;
class EventListenerKeyboard;
} // namespace qx
class spriteButton;

class _basePopupLayer : public qx::Layer {
public:
    static const std::list<_basePopupLayer*>& getPopupQueue() { return _popupQueue; }

    void onEnter() override;
    void onExit() override;
    virtual void onKeyReleased(qx::KeyCode key, qx::Event* event);
    // Leaves the queue at once, then removes the layer from its parent.
    virtual void onClose();
    // onClose unless a popup overrides it.
    virtual void onAndroidBackPress() { onClose(); }

    // The touch-blocking overlay at z 999999 (front) or 0 (back); a touch ending on it calls
    // callback when one is set. The touch never reaches the layers below.
    void showNoTouch(bool front, std::function<void()> callback);
    void hideNoTouch();
    bool isNoTouchShown() const { return _noTouch != nullptr; }
    void removeSelfFromPopupQueue();

protected:
    _basePopupLayer() = default;
    ~_basePopupLayer() override;
    bool init() override;

private:
    static inline std::list<_basePopupLayer*> _popupQueue;
    qx::EventListenerKeyboard* _keyListener = nullptr;
    spriteButton* _noTouch = nullptr;
    std::function<void()> _noTouchCallback;
};
