#pragma once
// The per-frame autorelease pool. Main thread only.
#include <vector>

namespace qx {
class Ref;

class AutoreleasePool {
public:
    static void add(Ref* object);
    // Releases every object added since the last drain. Objects autoreleased
    // while draining are kept for the next drain.
    static void drain();
    static std::size_t pendingCount();
};

} // namespace qx
