#pragma once
// Surface and mass properties of a physics shape.
//
// density: mass per square point (a 100 x 100 box of density 1 weighs 10000). Only dynamic
//   bodies use it; 0 is allowed (see PhysicsBody for a body that adds up to no mass).
// restitution: bounciness, 0 (none) .. 1 (elastic); values above 1 add energy.
// friction: Coulomb friction coefficient, >= 0.
//
// What a contact gets: Chipmunk MULTIPLIES the values of the two shapes that touch. A ball of
// restitution 1 hitting a block of restitution 1 bounces with 1; a ball of 1 against a block
// of 0.5 bounces with 0.5; friction 0 on either side means no friction at all. Give the moving
// shape the value you want and the static ones 1 (restitution) or 1 (friction), or set both.
namespace qx {

struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float density_, float restitution_, float friction_)
        : density(density_), restitution(restitution_), friction(friction_) {}
    constexpr bool operator==(const PhysicsMaterial&) const = default;
};

// density 0.1, restitution 0.5, friction 0.5.
inline constexpr PhysicsMaterial kPhysicsMaterialDefault{};

} // namespace qx
