#pragma once
// No ball ends a physics step with its centre in a block.
//
// Blocks are kinematic: a turning triangle or box whose tip passes a few points from a wall
// (less than a ball's width) or from another block closes in on a ball there, and the solver,
// which can move neither, lets the ball sink into it; more sub-steps cannot help. So at the end
// of every step a ball deeper in a block than kSqueezeDepth of its radius moves to the nearest
// spot where it lies clear of every block and wall (along the wall past the tip, as a player
// would expect it to slip out), and loses the part of its velocity that points back. The spots
// are tried on rings around the ball, nearest first, in a fixed order, so runs stay
// repeatable; when none within kSearchRadii radii is clear, the ball goes to the one farthest
// from the blocks among those clear of the walls. No spot lies beyond a wall. Balls that are
// clear cost one distance test per block near them.
//
// Balls that pass through blocks (dropped ones, or any whose collision mask leaves blocks
// out) are left alone. Main thread only.
#include <cstdint>

namespace qx {
class PhysicsWorld;
}

namespace ballClearance {

// A ball whose centre is nearer a block's outline than this share of its radius (or inside
// it) is squeezed: a ball that merely hits a block never sinks in that deep.
inline constexpr float kSqueezeDepth = 0.25f;
inline constexpr float kSearchRadii = 8.f;

// The rule over the listed balls and blocks in world; returns how many balls it moved.
int clearSqueezedBalls(const qx::PhysicsWorld& world);

} // namespace ballClearance
