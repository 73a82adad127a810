#pragma once
// The nearest hit of PhysicsWorld::rayCastFirst. Points in the scene's space.
#include "engine/base/Types.h"

namespace qx {

class PhysicsShape;

struct PhysicsRayCastInfo {
    PhysicsShape* shape = nullptr; // valid until the world changes; do not store
    Vec2 point;                    // where the ray (or the swept circle's centre) stops
    Vec2 normal;                   // surface normal at the hit
    float fraction = 1;            // 0 at the start, 1 at the end of the ray
};

} // namespace qx
