#pragma once
// Listeners registered with the EventDispatcher. A listener is either attached to a node
// (scene-graph priority: front-most node first, only while the node runs and is not
// paused) or has a fixed priority (negative: before the scene graph, positive: after; lower
// first). Set the callbacks before registering.
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include <functional>
#include <string>
#include <vector>

namespace qx {

class Event;
class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom, PhysicsContact, Mouse };
    Type getType() const { return _type; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    Node* getSceneGraphNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    bool isRegistered() const { return _registered; }

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _registered = false;
    bool _removed = false;
    Node* _node = nullptr; // not retained: the node removes its listeners when it dies
    int _fixedPriority = 0;
    std::uint64_t _order = 0;
};

// Touches one by one. onTouchBegan returning true claims the touch: its moves and end then
// go to this listener. A claiming listener that swallows hides the touch from listeners of
// lower priority.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool _swallow = false;
};

// Key releases (the back key, the menu key). Event::stopPropagation stops delivery.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

// The mouse wheel (desktop). location in design points where the pointer is; scrollY in
// wheel notches, positive when the wheel turns away from the user (content moves up).
// Event::stopPropagation stops delivery (a list that scrolled takes the notch for itself).
class EventListenerMouse : public EventListener {
public:
    static EventListenerMouse* create();
    std::function<void(Vec2 location, float scrollY, Event*)> onMouseScroll;

private:
    EventListenerMouse() : EventListener(Type::Mouse) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, std::function<void(Event*)> callback);
    const std::string& getEventName() const { return _eventName; }
    std::function<void(Event*)> callback;

private:
    EventListenerCustom() : EventListener(Type::Custom) {}
    std::string _eventName;
};

} // namespace qx
