#pragma once
// The z order of the play field's children, one table for gameLayer and its rooms (HUD, bomb
// chance). Equal z draws in insertion order.
namespace fieldZOrder {

constexpr int kTurnScore = 10;
constexpr int kWall = 10;
constexpr int kSpeedLabel = 99;
constexpr int kExplosion = 99;
constexpr int kBlocks = 100; // the block container
constexpr int kTopBar = 1000;
constexpr int kParticles = 1000;
constexpr int kFieldBomb = 1100; // a dropped bomb that landed above the blocks
constexpr int kLaunchMark = 1200;
constexpr int kBalls = 1200; // and flying jewels
constexpr int kBallCount = 1500;
constexpr int kBottomPanel = 2000;
constexpr int kBanner = 3000;
constexpr int kScoreFly = 10000;
constexpr int kWaitingBall = 19999;
constexpr int kGuide = 20000; // and the skin button
constexpr int kJewelDisplay = 49999;
constexpr int kHud = 50000;
constexpr int kHelp = 200000;

} // namespace fieldZOrder
