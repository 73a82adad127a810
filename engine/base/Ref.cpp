/*
 * Implements reference counts and the pool of postponed releases. The live count is atomic, but
 * the pool and each object's count are plain, so they need a single thread.
 */
#include "engine/base/Ref.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include <atomic>
#include <vector>

namespace qx {

namespace {
std::atomic<std::size_t> g_liveRefs{0};
std::vector<Ref*> g_pool;
} // namespace

Ref::Ref() { ++g_liveRefs; }
Ref::~Ref() { --g_liveRefs; }

void Ref::retain() {
    QX_ASSERT(_referenceCount > 0, "retain of a destroyed object");
    ++_referenceCount;
}

void Ref::release() {
    QX_ASSERT(_referenceCount > 0, "release of a destroyed object");
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

std::size_t Ref::liveCount() { return g_liveRefs.load(); }

// Adding does not retain: the pool takes over one existing reference, and an object added twice is
// released twice.
void AutoreleasePool::add(Ref* object) { g_pool.push_back(object); }

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    // Destructors run by the loop may autorelease more objects; the swap keeps those additions
    // from disturbing the iteration.
    batch.swap(g_pool);
    for (Ref* r : batch)
        r->release();
}

std::size_t AutoreleasePool::pendingCount() { return g_pool.size(); }

} // namespace qx
