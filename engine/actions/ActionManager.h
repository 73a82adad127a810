#pragma once
// Runs actions on their targets, once per frame. Main thread only.
//
// Actions of one target run in the order they were started; targets in the order they got
// their first action. A running action retains its target; the target is released when its
// last action ends or is removed. Removing actions (also the running one, also of other
// targets) from inside an action's step is safe: removed actions are stopped at once and
// released, with their targets, at the end of update (or, removed outside update, at the end
// of the frame through the autorelease pool). Actions added during update are started at once
// and first stepped in the next frame. Removing an action calls its stop(), so a Blink that is
// stopped early still restores visibility.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qx {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts action on target (retains both). paused: whether the target's actions are paused,
    // applied when the target has no running actions yet (otherwise it keeps its state). An
    // action runs on one target at a time (asserted).
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action of target with this tag / every such action.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    // Pause/resume every action of target. No effect on a target without actions: Node
    // passes its state to addAction.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every action of every unpaused target by dt seconds.
    void update(float dt);

private:
    void stepAll(float dt);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace qx
