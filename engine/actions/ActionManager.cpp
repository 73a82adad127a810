#include "engine/actions/ActionManager.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include <algorithm>

namespace qx {

// Removals never erase while something iterates: entries are marked and swept when the
// outermost manager call returns (or at the end of update), so an action's callback may remove
// any action, its own included, and the removed action and its target stay alive until then.
// A sweep at the end of update releases directly (no caller can still hold them); a removal
// from outside update (game code calling stopAllActions on a node that only its actions keep
// alive) autoreleases instead, so the caller's node survives to the end of the frame.
// A sweep visits only the targets that had a removal: a tag stopped on one of hundreds of
// targets costs that target, not all of them.
struct ActionManager::Impl {
    struct Entry {
        Action* action; // retained
        bool removed;
        bool fresh; // added during update: first stepped in the next frame
    };
    struct Element {
        Node* target; // retained while the element exists; null once retired
        std::vector<Entry> entries;
        bool paused;
        bool marked; // in `marked`: has removed entries
    };

    // Targets in the order of their first action, for a deterministic frame. An element
    // whose last action was swept is retired: its target null and its entries empty, it
    // stays in the list until compact().
    std::vector<std::unique_ptr<Element>> elements;
    std::size_t retired = 0;
    static constexpr std::size_t kMaxRetired = 64;
    std::unordered_map<const Node*, Element*> byTarget;
    // Elements with removed entries, for the next sweep.
    std::vector<Element*> marked;
    // Compacted elements kept for new targets (their entry storage with them): a target that
    // stops and restarts its only action, as a flash does on every hit, allocates nothing.
    std::vector<std::unique_ptr<Element>> spare;
    static constexpr std::size_t kMaxSpare = 32;
    // Storage lent to sweeps (a release may run a nested sweep, which takes its own).
    std::vector<Element*> spareMarked;
    std::vector<Ref*> spareReleases;
    int busy = 0;
    bool updating = false;
    bool dirty = false;
    bool anyFresh = false;

    struct Busy {
        Impl& impl;
        explicit Busy(Impl& i) : impl(i) { ++impl.busy; }
        ~Busy() {
            if (--impl.busy == 0 && impl.dirty) impl.sweep(impl.updating);
        }
    };

    Element* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    Element* addElement(Node* target, bool paused) {
        std::unique_ptr<Element> owned;
        if (!spare.empty()) {
            owned = std::move(spare.back());
            spare.pop_back();
            owned->target = target;
            owned->paused = paused;
            owned->marked = false;
        } else {
            owned = std::make_unique<Element>(Element{target, {}, paused, false});
        }
        Element* element = owned.get();
        target->retain();
        elements.push_back(std::move(owned));
        byTarget[target] = element;
        return element;
    }

    // Stops the action of entry i (once) and marks it for the sweep.
    void remove(Element* element, std::size_t i) {
        Entry& entry = element->entries[i];
        if (entry.removed) return;
        entry.removed = true;
        dirty = true;
        if (!element->marked) {
            element->marked = true;
            marked.push_back(element);
        }
        Action* action = entry.action; // entry may move: stop() may add actions
        action->stop();
    }

    // Drops the retired elements from the list (keeping some for new targets).
    void compact() {
        if (retired == 0) return;
        retired = 0;
        for (std::unique_ptr<Element>& element : elements) {
            if (element->target) continue;
            if (spare.size() < kMaxSpare)
                spare.push_back(std::move(element));
            else
                element.reset();
        }
        std::erase(elements, nullptr);
    }

    void sweep(bool releaseNow) {
        dirty = false;
        std::vector<Element*> visit;
        visit.swap(spareMarked);
        visit.swap(marked); // `marked` starts afresh with the emptied spare storage
        std::vector<Ref*> releases;
        releases.swap(spareReleases);
        for (Element* element : visit) {
            element->marked = false;
            std::erase_if(element->entries, [&](const Entry& e) {
                if (e.removed) releases.push_back(e.action);
                return e.removed;
            });
            if (!element->entries.empty()) continue;
            // Retired in place (the table of targets forgets it at once); the list is
            // compacted later, so that emptying one target is not a pass over all of them.
            byTarget.erase(element->target);
            releases.push_back(element->target);
            element->target = nullptr;
            ++retired;
        }
        if (retired > kMaxRetired) compact();
        visit.clear();
        if (spareMarked.capacity() < visit.capacity()) spareMarked.swap(visit);
        // Released only now that the tables are consistent: a destructor may call back in.
        for (Ref* r : releases) {
            if (releaseNow)
                r->release();
            else
                r->autorelease();
        }
        releases.clear();
        if (spareReleases.capacity() < releases.capacity()) spareReleases.swap(releases);
    }
};

ActionManager::ActionManager() : _impl(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    QX_ASSERT(action != nullptr, "addAction of a null action");
    QX_ASSERT(target != nullptr, "addAction on a null target");
    if (!action || !target) return;
    Impl::Busy busy(*_impl);
    // A running action (also a part of a running composite) has a target until it is stopped.
    QX_ASSERT(action->getTarget() == nullptr, "the action is already running (run a clone)");
    Impl::Element* element = _impl->find(target);
    if (!element) element = _impl->addElement(target, paused);
    action->retain();
    element->entries.push_back({action, false, _impl->updating});
    _impl->anyFresh |= _impl->updating;
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    Impl::Busy busy(*_impl);
    for (std::size_t e = 0; e < _impl->elements.size(); ++e) {
        Impl::Element* element = _impl->elements[e].get();
        for (std::size_t i = 0; i < element->entries.size(); ++i)
            _impl->remove(element, i);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl::Busy busy(*_impl);
    Impl::Element* element = _impl->find(target);
    if (!element) return;
    // Only the actions present now; ones started by a stop() belong to the caller's future.
    const std::size_t count = element->entries.size();
    for (std::size_t i = 0; i < count; ++i)
        _impl->remove(element, i);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Impl::Busy busy(*_impl);
    auto removeFrom = [&](Impl::Element* element) {
        for (std::size_t i = 0; i < element->entries.size(); ++i) {
            if (element->entries[i].action == action && !element->entries[i].removed) {
                _impl->remove(element, i);
                return true;
            }
        }
        return false;
    };
    if (Impl::Element* element = _impl->find(action->getOriginalTarget()); element && removeFrom(element)) return;
    for (std::size_t e = 0; e < _impl->elements.size(); ++e)
        if (removeFrom(_impl->elements[e].get())) return;
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl::Busy busy(*_impl);
    Impl::Element* element = _impl->find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->entries.size(); ++i) {
        const Impl::Entry& e = element->entries[i];
        if (!e.removed && e.action->getTag() == tag) {
            _impl->remove(element, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Impl::Busy busy(*_impl);
    Impl::Element* element = _impl->find(target);
    if (!element) return;
    const std::size_t count = element->entries.size();
    for (std::size_t i = 0; i < count; ++i)
        if (element->entries[i].action->getTag() == tag) _impl->remove(element, i);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const Impl::Element* element = _impl->find(target))
        for (const auto& e : element->entries)
            if (!e.removed && e.action->getTag() == tag) return e.action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Impl::Element* element = _impl->find(target);
    if (!element) return 0;
    return static_cast<std::size_t>(
        std::count_if(element->entries.begin(), element->entries.end(), [](const auto& e) { return !e.removed; }));
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t n = 0;
    for (const auto& element : _impl->elements)
        for (const auto& e : element->entries)
            n += e.removed ? 0 : 1;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Impl::Element* element = _impl->find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::Element* element = _impl->find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
    QX_ASSERT(!_impl->updating, "ActionManager::update called from inside an action");
    if (_impl->updating) return;
    _impl->updating = true;
    stepAll(dt);
    _impl->updating = false;
    _impl->compact(); // nothing iterates the list now
}

void ActionManager::stepAll(float dt) {
    Impl::Busy busy(*_impl); // its end sweeps, still as part of update
    // Index loops: actions may append targets and entries (never erase) while we step.
    for (std::size_t e = 0; e < _impl->elements.size(); ++e) {
        Impl::Element* element = _impl->elements[e].get();
        for (std::size_t i = 0; i < element->entries.size() && !element->paused; ++i) {
            Impl::Entry entry = element->entries[i];
            if (entry.removed || entry.fresh) continue;
            entry.action->step(dt);
            // Re-read: the step may have removed it (and the vector may have grown).
            if (!element->entries[i].removed && entry.action->isDone()) _impl->remove(element, i);
        }
    }
    if (_impl->anyFresh) {
        for (auto& element : _impl->elements)
            for (auto& entry : element->entries)
                entry.fresh = false;
        _impl->anyFresh = false;
    }
}

} // namespace qx
