#pragma once
// The scene-graph node: transform, children, colour and opacity, lifecycle, actions and timers.
//
// Ownership: a parent retains its children; removing a child releases it, so a node that
// nobody else holds dies at once. Children draw by local z, then insertion order; negative z
// draws before the parent. Positions are in the parent's space (points, y up); the anchor is a
// fraction of the content size; rotation is in degrees clockwise.
//
// Removing children (also the running node) from inside an update, an action or a touch
// callback is safe: the tree is only traversed through copies of child lists where needed.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qx {

class Action;
class PhysicsBody;
class Renderer;
class Scene;

inline constexpr int kInvalidTag = -1;

class Node : public Ref {
public:
    static Node* create();

    // --- hierarchy -------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Sorted by draw order (local z, then insertion).
    const std::vector<Node*>& getChildren();
    std::size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    // cleanup stops the node's actions and timers (recursively); a node kept for
    // re-adding elsewhere is removed with cleanup false.
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    // The scene this node is in, or null.
    Scene* getScene() const;

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }

    // --- transform -------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
    }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; use getScaleX/Y when they differ.
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Degrees clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    // Node space -> parent space.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // As above, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- visibility, colour, opacity --------------------------------------------------
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return _realOpacity; }
    // Opacity after cascading from parents that cascade.
    std::uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    // When on, this node's displayed opacity/colour multiplies into its children's.
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColor; }
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- lifecycle ---------------------------------------------------------------------
    // Called when the node (or an ancestor) enters / leaves the running scene.
    // Overrides must call the base.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and timers, recursively. Called on removal with cleanup.
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // --- actions -----------------------------------------------------------------------
    // Starts action on this node (retained while it runs). Returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- scheduling --------------------------------------------------------------------
    // update(dt) every frame while the node runs and is not paused.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Keyed timers (see Scheduler::schedule). They run only while the node runs; a
    // timer scheduled on a node that is not running starts paused.
    void schedule(std::function<void(float)> callback, float intervalSeconds, const std::string& key);
    void schedule(std::function<void(float)> callback, float intervalSeconds, unsigned repeat, float delaySeconds,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delaySeconds, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses/resumes this node's actions, timers, updates and event listeners (not its children's).
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return _paused; }

    // --- physics -----------------------------------------------------------------------
    // Attaches body (retained; null detaches). A body belongs to one node: attaching a body
    // that is on another node is a mistake (assert, ignored). The body is in the scene's
    // PhysicsWorld while this node is in a running scene created with physics.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return _physicsBody; }

    // --- drawing -----------------------------------------------------------------------
    // Draws this node and its children. parentTransform maps the parent's space to world space.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws this node's own content; transform maps node space to world space.
    virtual void draw(Renderer& renderer, const AffineTransform& transform) {}

    // Nodes alive in the process (tests use it to find leaks).
    static std::size_t liveNodeCount();
    // Monotonic counter of the order nodes were reached in the last draw (touch priority).
    std::uint64_t getVisitOrder() const { return _visitOrder; }

protected:
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // For T::create: allocates, runs T::init(args...), autoreleases; null when init fails.
    // Works with T's constructor and init protected.
    template <class T, class... Args> static T* createWith(Args&&... args) {
        struct Made final : T {
            bool runInit(Args&&... a) { return this->init(std::forward<Args>(a)...); }
        };
        auto* node = new Made();
        if (!node->runInit(std::forward<Args>(args)...)) {
            node->release();
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    void markTransformDirty() { _transformDirty = true; }
    void sortChildrenIfNeeded();

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1, _scaleY = 1;
    float _rotation = 0;
    int _localZOrder = 0;
    std::uint32_t _orderOfArrival = 0;
    int _tag = kInvalidTag;
    std::string _name;
    bool _visible = true;
    bool _running = false;
    bool _paused = false;
    bool _cascadeOpacity = false, _cascadeColor = false;
    bool _childrenDirty = false;
    std::uint8_t _realOpacity = 255, _displayedOpacity = 255;
    Color3B _realColor, _displayedColor;
    std::uint64_t _visitOrder = 0;

private:
    PhysicsBody* _physicsBody = nullptr; // retained
    void addChildInternal(Node* child, int localZOrder, int tag, const std::string& name);
    void detachChild(std::size_t index, bool cleanup);
    mutable AffineTransform _transform;
    mutable bool _transformDirty = true;
};

} // namespace qx
