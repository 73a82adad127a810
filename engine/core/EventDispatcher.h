#pragma once
// Delivers touches, key releases and custom events to listeners in priority order.
// Main thread only. Listeners are retained while registered. Adding or removing listeners
// from inside a callback is safe: additions take part from the next event on.
#include "engine/core/Engine.h"
#include "engine/core/EventListener.h"
#include <memory>
#include <string>
#include <vector>

namespace qx {

class Event;
class EventListener;
class Node;
class Touch;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // The listener follows node's place in the draw order (front-most first).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (the scene graph's place): < 0 before it, > 0 after it.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListener* addCustomEventListener(const std::string& eventName, std::function<void(Event*)> callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    // Touch phases, location in design points.
    void dispatchTouchBegan(int id, Vec2 location);
    void dispatchTouchMoved(int id, Vec2 location);
    void dispatchTouchEnded(int id, Vec2 location);
    void dispatchTouchCancelled(int id, Vec2 location);
    void dispatchKeyReleased(KeyCode key);
    // The mouse wheel at location (design points), scrollY in notches (see EventListenerMouse).
    void dispatchMouseScroll(Vec2 location, float scrollY);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Registered, enabled listeners of a type in delivery order; scene-graph listeners only
    // while their node runs, is not paused and is in the running scene. For other layers
    // (physics contacts) that deliver their own events.
    std::vector<EventListener*> sortedListeners(EventListener::Type type) const;

    std::size_t listenerCount() const;

private:
    void deliverTouch(int id, Vec2 location, int phase);
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace qx
