#pragma once
// The base of the layers that fill a scene (start-up, main scene). The newest one is the
// current scene layer. On stage it listens for key releases (the back key) and hands them to
// onAndroidBackPress while no popup layer is open. It can block all touches, optionally with
// the game's busy indicator.
#include "engine/core/Engine.h"
#include "engine/scene/Layer.h"

namespace qx {
class Event;
class EventListenerKeyboard;
} // namespace qx
class spriteButton;

class _baseSceneLayer : public qx::Layer {
public:
    static _baseSceneLayer* getCurrentLayer() { return _currentLayer; }

    void onEnter() override;
    void onExit() override;
    virtual void onKeyReleased(qx::KeyCode key, qx::Event* event);
    // Screens override it; the base does nothing.
    virtual void onAndroidBackPress() {}

    // Shows the touch-blocking overlay at zOrder (creating it or moving it there); with
    // indicator true shows the busy indicator once, with false hides a shown one.
    void showNoTouch(bool indicator, int zOrder);
    // Hides the indicator and removes the overlay.
    void hideNoTouch();
    bool isNoTouchShown() const { return _noTouch != nullptr; }
    bool isIndicatorShown() const { return _indicatorShown; }

protected:
    _baseSceneLayer();
    ~_baseSceneLayer() override;
    bool init() override;

private:
    static inline _baseSceneLayer* _currentLayer = nullptr;
    qx::EventListenerKeyboard* _keyListener = nullptr;
    spriteButton* _noTouch = nullptr;
    bool _indicatorShown = false;
};
