#pragma once
// Intrusive reference counting shared by every engine object.
//
// Ownership rules (the whole engine follows them):
//  - T::create(...) returns an autoreleased object: its count is 1 and the
//    autorelease pool releases it at the end of the frame unless someone retained it.
//  - A parent retains its children; a running action retains its target.
//  - Timers and callbacks stored on a node never hold a strong reference back to it.
#include <cstddef>

namespace qx {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Destroys the object when the count reaches zero.
    void release();
    // Schedules one release at the end of the current frame (AutoreleasePool::drain).
    Ref* autorelease();
    unsigned referenceCount() const { return _referenceCount; }

    // Number of Ref objects alive in the process; tests use it to find leaks.
    static std::size_t liveCount();

protected:
    Ref();
    virtual ~Ref();

private:
    unsigned _referenceCount = 1;
};

} // namespace qx
