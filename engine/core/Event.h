#pragma once
// What a listener gets besides its data: the node it is attached to and a way to stop
// lower-priority listeners from seeing this event.
#include <string>

namespace qx {

class Node;

class Event {
public:
    Node* getCurrentTarget() const { return _currentTarget; }
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // Custom events: the name and the data given to dispatchCustomEvent (not owned).
    const std::string& getName() const { return _name; }
    void* getUserData() const { return _userData; }

private:
    friend class EventDispatcher;
    Node* _currentTarget = nullptr;
    bool _stopped = false;
    std::string _name;
    void* _userData = nullptr;
};

} // namespace qx
