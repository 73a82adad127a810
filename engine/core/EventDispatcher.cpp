/*
 * Keeps one flat list of listeners and works out the delivery order afresh for each event. A
 * dispatch call takes a retained snapshot from sortedListeners, walks it with a single shared
 * Event, and stops once that event is stopped. Touches add a second stage: the began phase records
 * which listeners claimed the touch id, and later phases go to those alone through deliverTouch.
 * Removal during a dispatch only flags entries; the list shrinks when the outermost dispatch has
 * finished. Each dispatch therefore raises the depth counter around its callbacks and sweeps after
 * lowering it.
 */
#include "engine/core/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include <algorithm>
#include <unordered_map>
#include <utility>

namespace qx {

// The returned listener is autoreleased, so the caller holds no reference of its own; registering
// it is what keeps it alive, through the RefPtr in the listener list.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerMouse* EventListenerMouse::create() {
    auto* l = new EventListenerMouse();
    l->autorelease();
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, std::function<void(Event*)> cb) {
    auto* l = new EventListenerCustom();
    l->_eventName = eventName;
    l->callback = std::move(cb);
    l->autorelease();
    return l;
}

struct EventDispatcher::Impl {
    std::vector<RefPtr<EventListener>> listeners;
    std::uint64_t nextOrder = 0;
    // Depth of running dispatches rather than a flag, because a callback may dispatch another
    // event. The inner call raises it from 1 to 2 and back to 1, so its sweep does nothing, and
    // the outer call's sweep at 0 erases the flagged entries.
    int dispatching = 0;

    // A touch between its began and its end or cancel, with the listeners that claimed it in the
    // order they were asked.
    struct ActiveTouch {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimants;
    };
    // Keyed by touch id. Touches that no listener claimed are not stored.
    std::unordered_map<int, ActiveTouch> touches;

    void add(EventListener* l) {
        l->_registered = true;
        l->_removed = false;
        // The counter only grows, so it breaks ties by registration time; a listener that is
        // removed and added again goes behind its equals.
        l->_order = nextOrder++;
        listeners.emplace_back(l);
    }
    void sweep() {
        if (dispatching) return;
        std::erase_if(listeners, [](const RefPtr<EventListener>& l) { return l->_removed; });
    }
    // Flags the entry instead of erasing it, since a caller may be iterating over the list.
    // Dropping the node pointer here matters because the node is not retained and may be gone
    // before the entry is swept.
    void markRemoved(EventListener* l) {
        l->_removed = true;
        l->_registered = false;
        l->_node = nullptr;
    }
};

EventDispatcher::EventDispatcher() : _impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    QX_ASSERT(listener && node, "listener and node must not be null");
    QX_ASSERT(!listener->_registered, "the listener is registered already");
    if (!listener || !node || listener->_registered) return;
    listener->_node = node;
    listener->_fixedPriority = 0;
    _impl->add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    QX_ASSERT(listener != nullptr, "listener must not be null");
    QX_ASSERT(priority != 0, "fixed priority 0 is the scene graph's");
    QX_ASSERT(!listener->_registered, "the listener is registered already");
    if (!listener || listener->_registered || priority == 0) return;
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    _impl->add(listener);
}

EventListener* EventDispatcher::addCustomEventListener(const std::string& name, std::function<void(Event*)> cb) {
    auto* l = EventListenerCustom::create(name, std::move(cb));
    // Priority 1 places these listeners after the scene graph; among themselves they run in
    // registration order.
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    // Compares addresses only, so a pointer that is not in the list changes nothing.
    for (auto& l : _impl->listeners)
        if (l.get() == listener && !l->_removed) _impl->markRemoved(l.get());
    _impl->sweep();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    for (auto& l : _impl->listeners)
        if (l->_node == node && !l->_removed) _impl->markRemoved(l.get());
    _impl->sweep();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    for (auto& l : _impl->listeners)
        if (l->_type == EventListener::Type::Custom &&
            static_cast<EventListenerCustom*>(l.get())->getEventName() == name)
            _impl->markRemoved(l.get());
    _impl->sweep();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : _impl->listeners)
        _impl->markRemoved(l.get());
    // Forgetting the claimed touches makes their later moves and ends return early in
    // deliverTouch. A delivery already under way works on its own copy of the claimants.
    _impl->touches.clear();
    _impl->sweep();
}

std::size_t EventDispatcher::listenerCount() const {
    // Counts instead of using the list's size, because flagged entries stay in it until the
    // outermost dispatch ends.
    return static_cast<std::size_t>(
        std::count_if(_impl->listeners.begin(), _impl->listeners.end(), [](const auto& l) { return !l->_removed; }));
}

namespace {
// A node's place in the draw order (children with z < 0, the node, then the other children;
// front-most last) as the path from the scene down: each step the child's index, coded so
// that the node itself falls between its children below and above it. Comparing two paths
// orders their nodes; keys of the few listener nodes cost far less than numbering the scene.
// Empty when the node is not in the scene.
void drawOrderKey(Node* node, Scene* scene, std::vector<std::size_t>& key) {
    key.clear();
    if (!scene) return;
    // Relies on children with negative z standing first in the child list, as it stops at the
    // first other child. With children of z -1, 0 and 0, below is 1 and the node's own code is 3,
    // while the children get 0, 4 and 6; child codes are even, so they can't equal it.
    auto ownCode = [](Node* n) {
        const auto& children = n->getChildren();
        std::size_t below = 0;
        while (below < children.size() && children[below]->getLocalZOrder() < 0)
            ++below;
        return 2 * below + 1;
    };
    key.push_back(ownCode(node));
    Node* n = node;
    // Climbs from the node to the scene. For the scene itself the loop doesn't run and the key is
    // just its own code; reaching a node without a parent first means the node is outside the
    // scene.
    for (; n != scene; n = n->getParent()) {
        Node* parent = n->getParent();
        if (!parent) {
            key.clear();
            return;
        }
        const auto& siblings = parent->getChildren();
        const auto it = std::find(siblings.begin(), siblings.end(), n);
        if (it == siblings.end()) {
            key.clear();
            return;
        }
        const std::size_t i = std::size_t(it - siblings.begin());
        key.push_back(n->getLocalZOrder() < 0 ? 2 * i : 2 * i + 2);
    }
    // The path was collected from the node upwards, but comparison has to start at the scene. In
    // the example above a childless second child gets {4, 1}, which sorts behind the scene's {3}
    // and so is drawn in front of it.
    std::reverse(key.begin(), key.end());
}

// Running is required of the node and all its ancestors, whereas pause is checked on the node
// alone.
bool nodeReceives(const Node* n) {
    for (const Node* p = n; p; p = p->getParent())
        if (!p->isRunning()) return false;
    return !n->isPaused();
}
} // namespace

std::vector<EventListener*> EventDispatcher::sortedListeners(EventListener::Type type) const {
    std::vector<EventListener*> before, graph, after;
    bool needGraph = false;
    for (auto& l : _impl->listeners) {
        if (l->_removed || !l->_enabled || l->_type != type) continue;
        if (l->_node) {
            needGraph = true;
            graph.push_back(l.get());
        } else
            (l->_fixedPriority < 0 ? before : after).push_back(l.get());
    }
    auto byFixed = [](EventListener* a, EventListener* b) {
        return a->_fixedPriority != b->_fixedPriority ? a->_fixedPriority < b->_fixedPriority : a->_order < b->_order;
    };
    std::sort(before.begin(), before.end(), byFixed);
    std::sort(after.begin(), after.end(), byFixed);
    if (needGraph) {
        Scene* scene = Engine::getInstance()->getRunningScene();
        std::vector<std::pair<std::vector<std::size_t>, EventListener*>> keyed;
        keyed.reserve(graph.size());
        for (EventListener* l : graph) {
            // Keys are built once per listener, not inside the comparison. With no running scene
            // every key is empty and all scene-graph listeners are left out.
            std::vector<std::size_t> key;
            drawOrderKey(l->_node, scene, key);
            if (!key.empty() && nodeReceives(l->_node)) keyed.emplace_back(std::move(key), l);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            // Greater keys first turns draw order into front-most first. Listeners on the same
            // node have equal keys and fall back to registration order.
            return a.first != b.first ? a.first > b.first : a.second->_order < b.second->_order;
        });
        graph.clear();
        for (auto& k : keyed)
            graph.push_back(k.second);
    }
    std::vector<EventListener*> all;
    all.reserve(before.size() + graph.size() + after.size());
    all.insert(all.end(), before.begin(), before.end());
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), after.begin(), after.end());
    return all;
}

void EventDispatcher::dispatchTouchBegan(int id, Vec2 location) {
    // A began for an id still down (a lost end) cancels the old touch first.
    if (_impl->touches.count(id)) dispatchTouchCancelled(id, location);
    Impl::ActiveTouch active;
    active.touch = Touch::create(id, location);
    // The snapshot holds references and fixes the order, so callbacks can register listeners
    // without disturbing this loop.
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : sortedListeners(EventListener::Type::TouchOneByOne))
        order.emplace_back(l);
    ++_impl->dispatching;
    Event event;
    for (auto& l : order) {
        auto* t = static_cast<EventListenerTouchOneByOne*>(l.get());
        // Checked again although sortedListeners filtered already, because an earlier callback may
        // have removed or disabled this listener.
        if (t->_removed || !t->_enabled || !t->onTouchBegan) continue;
        event._currentTarget = t->_node;
        if (t->onTouchBegan(active.touch.get(), &event)) {
            active.claimants.emplace_back(t);
            // Swallowing counts only together with a claim. If A claims without swallowing, B
            // claims and swallows, and C comes last, the claimants are A and B and C is not asked.
            if (t->_swallow) break;
        }
        if (event.isStopped()) break;
    }
    --_impl->dispatching;
    // Stored only after the loop, so a move or end dispatched for this id from inside a began
    // callback finds no touch.
    if (!active.claimants.empty()) _impl->touches[id] = std::move(active);
    _impl->sweep();
}

void EventDispatcher::deliverTouch(int id, Vec2 location, int phaseIndex) {
    enum Phase { Moved, Ended, Cancelled };
    const Phase phase = static_cast<Phase>(phaseIndex);
    Impl& impl = *_impl;
    auto it = impl.touches.find(id);
    // The normal way out for a touch that nobody claimed or that has already ended.
    if (it == impl.touches.end()) return;
    RefPtr<Touch> touch = it->second.touch;
    auto claimants = it->second.claimants; // callbacks may end other touches
    // Erased before the callbacks run, so one that begins a new touch with the same id doesn't
    // cancel this one. The touch and claimants must be copied first, since erasing invalidates the
    // iterator.
    if (phase != Moved) impl.touches.erase(it);
    touch->moveTo(location);
    ++impl.dispatching;
    Event event;
    for (auto& t : claimants) {
        if (t->_removed || !t->_enabled) continue;
        // The node may have stopped running or been paused since its listener claimed the touch.
        // Fixed-priority listeners have no node and skip this test.
        if (t->_node && !nodeReceives(t->_node)) continue;
        event._currentTarget = t->_node;
        auto& cb = phase == Moved ? t->onTouchMoved : phase == Ended ? t->onTouchEnded : t->onTouchCancelled;
        if (cb) cb(touch.get(), &event);
        // Affects this phase only; the next move starts with a new Event and asks all claimants
        // again.
        if (event.isStopped()) break;
    }
    --impl.dispatching;
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 location) {
    deliverTouch(id, location, 0);
    _impl->sweep();
}
void EventDispatcher::dispatchTouchEnded(int id, Vec2 location) {
    deliverTouch(id, location, 1);
    _impl->sweep();
}
void EventDispatcher::dispatchTouchCancelled(int id, Vec2 location) {
    deliverTouch(id, location, 2);
    _impl->sweep();
}

void EventDispatcher::dispatchKeyReleased(KeyCode key) {
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : sortedListeners(EventListener::Type::Keyboard))
        order.emplace_back(l);
    ++_impl->dispatching;
    Event event;
    for (auto& l : order) {
        auto* k = static_cast<EventListenerKeyboard*>(l.get());
        if (k->_removed || !k->_enabled || !k->onKeyReleased) continue;
        event._currentTarget = k->_node;
        k->onKeyReleased(key, &event);
        if (event.isStopped()) break;
    }
    --_impl->dispatching;
    _impl->sweep();
}

// The location is passed on without being compared with any node, so a listener has to decide for
// itself whether the pointer is over it.
void EventDispatcher::dispatchMouseScroll(Vec2 location, float scrollY) {
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : sortedListeners(EventListener::Type::Mouse))
        order.emplace_back(l);
    ++_impl->dispatching;
    Event event;
    for (auto& l : order) {
        auto* m = static_cast<EventListenerMouse*>(l.get());
        if (m->_removed || !m->_enabled || !m->onMouseScroll) continue;
        event._currentTarget = m->_node;
        m->onMouseScroll(location, scrollY, &event);
        if (event.isStopped()) break;
    }
    --_impl->dispatching;
    _impl->sweep();
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    std::vector<RefPtr<EventListener>> order;
    // Names are matched after sorting, so the listeners of one name keep their relative priority
    // order.
    for (EventListener* l : sortedListeners(EventListener::Type::Custom))
        if (static_cast<EventListenerCustom*>(l)->getEventName() == name) order.emplace_back(l);
    ++_impl->dispatching;
    Event event;
    event._name = name;
    // Delivery finishes before this call returns, so the data needs to outlive the call only if a
    // listener keeps the pointer.
    event._userData = userData;
    for (auto& l : order) {
        auto* c = static_cast<EventListenerCustom*>(l.get());
        if (c->_removed || !c->_enabled || !c->callback) continue;
        event._currentTarget = c->_node;
        c->callback(&event);
        if (event.isStopped()) break;
    }
    --_impl->dispatching;
    _impl->sweep();
}

} // namespace qx
