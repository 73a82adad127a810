/*
 * Keeps the scene tree: a parent retains its children, and adding or removing a child also moves
 * it into or out of the running state. Transform setters only mark the matrix dirty and it is
 * rebuilt when asked for, while opacity and colour are pushed down to the children at once.
 * _running and _paused together decide whether callbacks and actions advance. Each frame's visit
 * passes the world transform down and draws the children in z order around their parent. Hooks may
 * change the tree while it is being walked, so the loops that call them work on copies or on lists
 * already taken out.
 */
#include "engine/scene/Node.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Scene.h"
#include <algorithm>
#include <atomic>
#include <cmath>

namespace qx {

namespace {
// Atomic, so the count stays right if nodes are made or destroyed on several threads.
// g_nextArrival is a plain integer, so adding and reordering children belong on one thread.
std::atomic<std::size_t> g_liveNodes{0};
// One counter for all parents: the numbers need not be consecutive within a parent, as only their
// relative order breaks ties between equal z values.
std::uint32_t g_nextArrival = 0;

Scheduler* scheduler() { return Engine::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Engine::getInstance()->getActionManager(); }
} // namespace

Node* Node::create() { return createWith<Node>(); }

Node::Node() { ++g_liveNodes; }

Node::~Node() {
    // The body is detached before our reference goes, because others may hold it too and it must
    // not keep pointing at a dead node.
    if (_physicsBody) {
        _physicsBody->detachFromNode();
        _physicsBody->release();
    }
    // Children were retained by us; they lose their parent before they may die. The list is
    // taken first: a dying child may remove a sibling.
    std::vector<Node*> children;
    children.swap(_children);
    for (Node* child : children)
        child->_parent = nullptr;
    for (Node* child : children)
        child->release();
    // The dispatcher and scheduler know this node by its address, and scheduled updates capture
    // the raw pointer. Both must still be usable here, so nodes have to die before the engine
    // takes them down.
    Engine* engine = Engine::getInstance();
    engine->getEventDispatcher()->removeEventListenersForTarget(this);
    engine->getScheduler()->unscheduleAllForTarget(this);
    --g_liveNodes;
}

std::size_t Node::liveNodeCount() { return g_liveNodes.load(); }

// --- hierarchy -------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // What the caller leaves out is filled from the child's own values, so a z order, tag or name
    // set before adding survives. Null gets through to addChildInternal, which does the checking.
    addChildInternal(child, child ? child->_localZOrder : 0, child ? child->_tag : kInvalidTag,
                     child ? child->_name : std::string());
}
void Node::addChild(Node* child, int localZOrder) {
    addChildInternal(child, localZOrder, child ? child->_tag : kInvalidTag, child ? child->_name : std::string());
}
void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildInternal(child, localZOrder, tag, child ? child->_name : std::string());
}
void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildInternal(child, localZOrder, child ? child->_tag : kInvalidTag, name);
}

void Node::addChildInternal(Node* child, int localZOrder, int tag, const std::string& name) {
    QX_ASSERT(child != nullptr, "addChild of null");
    QX_ASSERT(child->_parent == nullptr, "the child already has a parent");
    QX_ASSERT(child != this, "a node cannot be its own child");
    if (!child || child->_parent || child == this) return;
    // This reference is the parent's ownership. It is given back in exactly one place:
    // detachChild, removeAllChildrenWithCleanup or the destructor.
    child->retain();
    child->_parent = this;
    child->_localZOrder = localZOrder;
    child->_tag = tag;
    child->_name = name;
    child->_orderOfArrival = ++g_nextArrival;
    child->markTransformDirty();
    _children.push_back(child);
    _childrenDirty = true;
    // Displayed values are settled before onEnter, so that code run there already sees the
    // inherited opacity and colour. Without cascading, the neutral values 255 and white leave the
    // child's own unchanged.
    child->updateDisplayedOpacity(_cascadeOpacity ? _displayedOpacity : 255);
    child->updateDisplayedColor(_cascadeColor ? _displayedColor : Color3B::white());
    if (_running) child->onEnter();
}

Node* Node::getChildByTag(int tag) const {
    // Takes the first match in the list's present order. With duplicate tags the answer can
    // therefore change once a pending sort has run; the lookup by name behaves alike.
    for (Node* c : _children)
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : _children)
        if (c->_name == name) return c;
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() {
    // The caller gets the live list, not a copy: adding or removing children while looping over it
    // invalidates the iterators.
    sortChildrenIfNeeded();
    return _children;
}

void Node::sortChildrenIfNeeded() {
    if (!_childrenDirty) return;
    // Equal z keeps the order of adding. Children added with z 0, 0 and -1 end up as third, first,
    // second.
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return a->_localZOrder != b->_localZOrder ? a->_localZOrder < b->_localZOrder
                                                  : a->_orderOfArrival < b->_orderOfArrival;
    });
    _childrenDirty = false;
}

Scene* Node::getScene() const {
    const Node* n = this;
    // Only the root can answer: a subtree that is not under a Scene gives null, and a Scene asked
    // directly gives itself.
    while (n->_parent)
        n = n->_parent;
    return const_cast<Scene*>(dynamic_cast<const Scene*>(n));
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent's reference may be the last one, so a caller without its own must not touch the
    // node afterwards. With cleanup false, actions and callbacks are kept, paused by onExit, and
    // go on when a retained node is added again, unless it was paused itself.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::detachChild(std::size_t index, bool cleanupChild) {
    Node* child = _children[index];
    // Still retained by us through onExit and cleanup; those may change the list (a child
    // removing a sibling), so the child is found again before it is taken out.
    if (_running) child->onExit();
    if (cleanupChild) child->cleanup();
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return; // removed meanwhile, and released by that removal
    _children.erase(it);
    child->_parent = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(static_cast<std::size_t>(it - _children.begin()), cleanupChild);
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanupChild);
}

void Node::removeChildByName(const std::string& name, bool cleanupChild) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanupChild);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanupChildren) {
    // onExit of a child may remove siblings; take the list first.
    std::vector<Node*> old;
    // With the list empty, a removeChild called from a hook finds nothing and returns, so no child
    // is released twice. A child added to this node by a hook lands in the new list and stays.
    old.swap(_children);
    for (Node* c : old) {
        if (_running) c->onExit();
        if (cleanupChildren) c->cleanup();
        c->_parent = nullptr;
    }
    // Released in a second pass, when every child has lost its parent, so a destructor that looks
    // at a sibling still finds it alive and detached.
    for (Node* c : old)
        c->release();
}

void Node::reorderChild(Node* child, int localZOrder) {
    QX_ASSERT(child && child->_parent == this, "reorderChild of a node that is not a child");
    if (!child || child->_parent != this) return;
    child->_localZOrder = localZOrder;
    // A fresh arrival number moves the child behind all siblings of equal z in the list, and so
    // draws it on top of them, even when z itself is unchanged.
    child->_orderOfArrival = ++g_nextArrival;
    _childrenDirty = true;
}

void Node::setLocalZOrder(int z) {
    // With a parent this must go through reorderChild, or the parent's list would not be marked
    // for sorting. Without one the value just waits for addChild.
    if (_parent)
        _parent->reorderChild(this, z);
    else
        _localZOrder = z;
}

// --- transform -------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    _position = position;
    markTransformDirty();
}
void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    markTransformDirty();
}
void Node::setContentSize(const Size& size) {
    _contentSize = size;
    markTransformDirty();
}
void Node::setScale(float scale) {
    _scaleX = _scaleY = scale;
    markTransformDirty();
}
void Node::setScale(float sx, float sy) {
    _scaleX = sx;
    _scaleY = sy;
    markTransformDirty();
}
void Node::setScaleX(float sx) {
    _scaleX = sx;
    markTransformDirty();
}
void Node::setScaleY(float sy) {
    _scaleY = sy;
    markTransformDirty();
}
void Node::setRotation(float degrees) {
    _rotation = degrees;
    markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (_transformDirty) {
        // translate(position) * rotate(-rotation: clockwise) * scale * translate(-anchor)
        float rad = degreesToRadians(_rotation);
        float cs = 1, sn = 0;
        if (_rotation != 0) {
            cs = std::cos(rad);
            sn = std::sin(rad);
        }
        // The anchor is the fixed point of rotation and scale, and it lands on the position. With
        // position (100, 50), anchor (10, 20) in points, scale 2 and no rotation, tx = 100 - 20 =
        // 80 and ty = 50 - 40 = 10, so the anchor maps to (20 + 80, 40 + 10) = (100, 50).
        Vec2 ap = getAnchorPointInPoints();
        AffineTransform t;
        t.a = cs * _scaleX;
        t.b = -sn * _scaleX;
        t.c = sn * _scaleY;
        t.d = cs * _scaleY;
        t.tx = _position.x - (t.a * ap.x + t.c * ap.y);
        t.ty = _position.y - (t.b * ap.x + t.d * ap.y);
        _transform = t;
        _transformDirty = false;
    }
    return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Ancestors multiply from the left, nearest first, so a point passes through this node's
    // matrix before its parent's.
    for (const Node* p = _parent; p; p = p->_parent)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
// The AR variants measure from the anchor instead of the bottom-left corner. For an unscaled,
// unrotated root at (100, 50) with its anchor at (10, 20) points, world (100, 50) is (10, 20) in
// node space and (0, 0) here.
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    // The result is in the parent's space and covers only this node's content size; children
    // reaching beyond it are not counted.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// --- colour and opacity ------------------------------------------------------------------

void Node::setOpacity(std::uint8_t opacity) {
    _realOpacity = opacity;
    std::uint8_t parentOpacity = 255;
    // The parent's displayed value already includes its own ancestors, so one level up is enough.
    if (_parent && _parent->_cascadeOpacity) parentOpacity = _parent->_displayedOpacity;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The product is computed as int, so 255 * 255 does not overflow, and the division rounds
    // down: 128 under a parent of 128 gives 16384 / 255 = 64. The real opacity stays untouched, so
    // nothing is lost when the parent changes back.
    _displayedOpacity = static_cast<std::uint8_t>(_realOpacity * parentOpacity / 255);
    if (_cascadeOpacity)
        for (Node* c : _children)
            c->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    Color3B parentColor = Color3B::white();
    if (_parent && _parent->_cascadeColor) parentColor = _parent->_displayedColor;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parent) {
    _displayedColor = Color3B(static_cast<std::uint8_t>(_realColor.r * parent.r / 255),
                              static_cast<std::uint8_t>(_realColor.g * parent.g / 255),
                              static_cast<std::uint8_t>(_realColor.b * parent.b / 255));
    if (_cascadeColor)
        for (Node* c : _children)
            c->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacity == enabled) return;
    _cascadeOpacity = enabled;
    // Switching off passes 255 down once, which returns the children to their own opacity;
    // otherwise they would keep the last inherited value.
    std::uint8_t pass = enabled ? _displayedOpacity : 255;
    for (Node* c : _children)
        c->updateDisplayedOpacity(pass);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColor == enabled) return;
    _cascadeColor = enabled;
    Color3B pass = enabled ? _displayedColor : Color3B::white();
    for (Node* c : _children)
        c->updateDisplayedColor(pass);
}

// --- lifecycle -----------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are entered: a child added to this node by a hook below is then
    // entered by addChild itself, and the _running test in the loop keeps it from entering twice.
    _running = true;
    if (_physicsBody) _physicsBody->nodeEntered();
    // A node paused by hand stays paused when it enters the scene; only resume clears that.
    if (!_paused) {
        scheduler()->resumeTarget(this);
        actionManager()->resumeTarget(this);
    }
    // A child's onEnter may add or remove siblings; iterate over a retained copy.
    std::vector<RefPtr<Node>> copy(_children.begin(), _children.end());
    for (auto& c : copy)
        if (c->_parent == this && !c->_running) c->onEnter();
}

void Node::onExit() {
    std::vector<RefPtr<Node>> copy(_children.begin(), _children.end());
    // Children leave before their parent, the reverse of onEnter. The parent test skips those that
    // an earlier sibling's onExit has removed.
    for (auto& c : copy)
        if (c->_parent == this && c->_running) c->onExit();
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
    if (_physicsBody) _physicsBody->nodeExited();
    _running = false;
}

void Node::cleanup() {
    // Unlike onExit, which only pauses, this discards actions and callbacks for good, here and in
    // the whole subtree.
    stopAllActions();
    scheduler()->unscheduleAllForTarget(this);
    // A child's cleanup may remove siblings: iterate over a retained copy.
    std::vector<RefPtr<Node>> copy(_children.begin(), _children.end());
    for (auto& c : copy)
        c->cleanup();
}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    QX_ASSERT(action != nullptr, "runAction of null");
    if (!action) return nullptr;
    // An action given to a node outside the scene, or to a paused one, is added paused and starts
    // with onEnter or resume.
    actionManager()->addAction(action, this, !_running || _paused);
    return action;
}

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actionManager()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actionManager()->getActionByTag(tag, this); }
std::size_t Node::getNumberOfRunningActions() const { return actionManager()->getNumberOfRunningActionsInTarget(this); }

// --- scheduling ------------------------------------------------------------------------------

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // Capturing the raw pointer is safe: the scheduler drops the entry when the node dies.
    scheduler()->scheduleUpdate(this, priority, !_running || _paused, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> callback, float intervalSeconds, const std::string& key) {
    schedule(std::move(callback), intervalSeconds, kRepeatForever, 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float intervalSeconds, unsigned repeat, float delaySeconds,
                    const std::string& key) {
    scheduler()->schedule(std::move(callback), this, intervalSeconds, repeat, delaySeconds, !_running || _paused, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delaySeconds, const std::string& key) {
    // Zero repeats after the first call. The entry goes through the same scheduler call as
    // repeating ones, so unschedule with this key also cancels it while it waits.
    schedule(std::move(callback), 0.f, 0, delaySeconds, key);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, const_cast<Node*>(this)); }
void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

void Node::pause() {
    // The flag is remembered across leaving and entering the scene. Children are not paused along
    // with the node.
    _paused = true;
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
}

void Node::resume() {
    _paused = false;
    // Outside the scene only the flag is cleared; the next onEnter then sets callbacks and actions
    // going.
    if (_running) {
        scheduler()->resumeTarget(this);
        actionManager()->resumeTarget(this);
    }
}

// --- physics ---------------------------------------------------------------------------------

void Node::setPhysicsBody(PhysicsBody* body) {
    // Tested first, because a body already held here has a node and would be refused by the check
    // below.
    if (body == _physicsBody) return;
    QX_ASSERT(!body || !body->getNode(), "the body is attached to another node");
    if (body && body->getNode()) return;
    if (PhysicsBody* old = _physicsBody) {
        // Cleared before the calls, so that anything they run no longer finds the old body on this
        // node.
        _physicsBody = nullptr;
        old->detachFromNode(); // leaves the world
        old->release();
    }
    if (body) {
        body->retain();
        _physicsBody = body;
        body->attachToNode(this);
        // For a node not yet in the scene, onEnter makes this call later.
        if (_running) body->nodeEntered();
    }
}

// --- drawing ---------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Hides the whole subtree, as the children are reached only from here.
    if (!_visible) return;
    AffineTransform world = parentTransform * getNodeToParentTransform();
    sortChildrenIfNeeded();
    std::size_t i = 0;
    // Children with negative z are drawn first and so lie behind the node. With z values -1, 0 and
    // 2 the order is -1, the node, 0, 2. The index carries on into the second loop, which relies
    // on the sort just done.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i)
        _children[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < _children.size(); ++i)
        _children[i]->visit(renderer, world);
}

} // namespace qx
