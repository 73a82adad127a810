#pragma once
// The fading trail behind a flying ball: a ribbon 2 x 23 points wide at the ball that narrows
// to a point where the ball was `lifetime` seconds ago (white at 30 % opacity), one piece for
// every stretch between bends of 15 degrees or more.
//
// Every update records the ball's position (with the frame time) and rebuilds the ribbon from
// that history, newest record first: at each recorded point two side points across the segment
// towards the next older point, half width 23 x (span - the point's age) / span; at a bend the
// piece ends with a cross section across the previous segment and the next piece starts at the
// same point; the walk ends in the point where the shown time runs out, and older records go.
// A piece's outline (tip, side a oldest to newest, side b newest to oldest) is drawn as one
// filled polygon of its own (makePolygon), all of them on one drawing node, a child at z 10
// (a ball jostled in a crowd bends at nearly every frame: a node per piece would cost more
// than the pieces).
//
// The trace is added to the ball's parent just below the ball (the ball's z - 1) when the
// ball has a parent, and follows it through updateUI, which the ball calls once per frame.
// Only a ball makes its trace (spBall::makeTrace); the ball holds it and calls detach
// whenever it lets go of it (leaving the field, dying), so the trace's pointer to its ball is
// either null or points at a live ball, whoever else holds the trace and however long. A
// detached trace leaves its parent in the next frame (never from inside a destructor or a
// cleanup, which run while the parent walks its children).
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include <cstdint>
#include <vector>

namespace qx {
class DrawNode;
}
class spBall;

// One record of a trace's history: the frame time of the update that took it and the ball's
// position then (in the ball's parent's space), with the direction (getAngle360Node) of the
// segment from it to the record before it and that segment's normal of length 1 (zero for a
// ball that did not move), which every later update reads (no segment of the history changes
// once recorded).
struct STargetDeltaPos {
    float timeStep;
    qx::Vec2 position;
    float olderAngle = 0;
    qx::Vec2 olderUnitNormal;
};

class spMoveTrace : public qx::Node {
public:
    // A double-ended list of points that keeps its storage between frames (a ribbon is rebuilt
    // every frame, for every ball).
    class PointList {
    public:
        void clear() { _head = _tail = _store.size() / 2; }
        // Empties the list with room for n points at either end until the next clear(), for the
        // unchecked pushes below.
        void clearWithRoom(std::size_t n) {
            if (_store.size() < 2 * n + 2) _store.assign(2 * n + 64, qx::Vec2());
            clear();
        }
        void pushFrontInRoom(const qx::Vec2& p) { _store[--_head] = p; }
        void pushBackInRoom(const qx::Vec2& p) { _store[_tail++] = p; }
        std::size_t size() const { return _tail - _head; }
        const qx::Vec2& operator[](std::size_t i) const { return _store[_head + i]; }
        const qx::Vec2* data() const { return _store.data() + _head; }

    private:
        std::vector<qx::Vec2> _store;
        std::size_t _head = 0, _tail = 0;
    };

    // A double-ended queue of records in one ring of storage, kept between frames.
    class History {
    public:
        bool empty() const { return _size == 0; }
        std::size_t size() const { return _size; }
        // i from the oldest (0) to the newest (size() - 1).
        const STargetDeltaPos& operator[](std::size_t i) const { return _ring[(_first + i) & _mask]; }
        const STargetDeltaPos& front() const { return (*this)[0]; }
        const STargetDeltaPos& back() const { return (*this)[_size - 1]; }
        void push_back(const STargetDeltaPos& r) {
            if (_size == _ring.size()) grow();
            _ring[(_first + _size++) & _mask] = r;
        }
        void pop_front() {
            _first = (_first + 1) & _mask;
            --_size;
        }

    private:
        void grow();
        std::vector<STargetDeltaPos> _ring; // a power of two long
        std::size_t _first = 0, _size = 0, _mask = 0;
    };

    static constexpr float kHalfWidth = 23.f;
    static constexpr float kBendDegrees = 15.f;
    static constexpr std::int32_t kInitialCapacity = 30;

    // lifetime = speedLabel::getDur(timeSeconds).
    static spMoveTrace* create(spBall* ball, float timeSeconds);

    // Records the ball's position for this frame and redraws the ribbon. Does nothing once
    // detached or while the ball has no parent.
    // Within a frame's updates the redrawing is done while the world steps (see
    // Engine::runDuringPhysics): the frame's pieces are there once the frame is through.
    void updateUI(float dt);
    // Takes one piece from the outline points (front to back, see above) and empties them; the
    // vertex order starts just past the middle of the list and runs forwards round the
    // outline, backwards when the side chosen for the piece is -1. updateUI draws the frame's
    // pieces together once it has them all.
    void makePolygon(PointList& points);
    // The ball lets go: forget it and leave the parent at the next frame.
    void detach();
    bool isAttached() const { return _ball != nullptr; }
    float getLifetime() const { return _lifetime; }
    float getRecordedTime() const { return _recordedTime; }
    std::size_t getRecordCount() const { return _history.size(); }
    std::int32_t getVertexCapacity() const { return _vertexCapacity; }
    // The pieces of the last update, each its vertices in drawing order (relative to the ball).
    std::size_t getPieceCount() const { return _pieceEnds.size(); }
    std::vector<qx::Vec2> getPieceVertices(std::size_t piece) const;

protected:
    spMoveTrace() = default;
    ~spMoveTrace() override = default;
    using qx::Node::init;
    bool init(spBall* ball, float timeSeconds);
    // updateUI's work after it took the ball's position c (this trace's own data only).
    void rebuild(const qx::Vec2& c, float dt);

private:
    float _halfWidth = kHalfWidth;
    std::int32_t _vertexCapacity = kInitialCapacity; // room for the largest piece so far
    std::int32_t _side = 0;                          // 0 not chosen yet, +1 or -1
    spBall* _ball = nullptr;                         // not retained (the ball holds the trace); cleared by detach
    float _lifetime = 1.0f;
    qx::Vec2 _pendingPosition; // what updateUI took for the frame's rebuild
    float _pendingStep = 0;
    float _recordedTime = 0;
    History _history; // oldest at the front

    PointList _outline;
    qx::DrawNode* _ribbon = nullptr; // a child
    // The last update's pieces one after the other in drawing order, each ending at its entry
    // of _pieceEnds (the storage only grows: it is longer than used).
    std::vector<qx::Vec2> _pieceVertices;
    std::vector<std::size_t> _pieceEnds;
};
