#pragma once
// The row generator: every turn one new row below the field (a new game makes two), with its
// columns, numbered blocks, shapes and at most one item, by the step and the schedule of
// pending shapes and items that earlier rows left. Random draws are arc4random() (random32).
//
//   columns     4 at an even step, 5 at an odd one, 126 apart around the middle
//   blocks      (s mod 2) + 1 below step 20, (s mod 3) + 1 from there; number rowNumberForStep
//   shapes      every 11th numbered block schedules a box (number + 1), every 6th a triangle
//               (number + 2); a scheduled shape is placed with a roll below 60
//   items       a diamond after the rows of steps 0, 43, 86, ...; a more ball when the step
//               reaches the new-ball threshold (2, 7, 19, 43, 84, ...); a bomb when the step
//               is 3, 18, 33, ...; a scheduled item is placed with a roll below 70, one a row
//
// The counters are saved with the game (gameSaveFile); the three threshold values are not:
// calcNewBallIdx moves them past a loaded step. Main thread only.
#include "engine/base/Types.h"
#include <cstdint>

namespace qx {
class Node;
}

// The row gap of the current play field in design points (120 until a field is built).
extern float _gf_block_move_gap;

class rowGenerator {
public:
    static constexpr float kNominalRowGap = 120.f;
    static constexpr float kColumnSpacing = 126.f;

    // What the save file keeps of the schedule.
    struct Counters {
        std::uint64_t blocksMade = 0;
        int pendingBoxes = 0, pendingTriangles = 0, pendingMoreBalls = 0, pendingDiamonds = 0, pendingBombs = 0;
        int bombsMade = 0; // bomb items made; the number of the next bomb
    };

    // --- rules as functions (tests check them) -----------------------------------------------
    // The row gap for a screen of this height (design points).
    static float computeRowGap(float screenHeight);
    // The base number of the circles in the row made at step s.
    static int rowNumberForStep(std::uint64_t step);
    // x of column c (from 0, left) of a row of n columns in a field of this width.
    static float columnX(int column, int columns, float fieldWidth);

    // Where rows go: blocks are added to container at z 100, rows lie at rowY in a field of
    // fieldWidth. Called before the first row.
    void setField(qx::Node* container, float fieldWidth, float rowY);

    // Makes the row of step and advances the schedule; returns the step after it (step + 1).
    std::uint64_t makeBlocks(std::uint64_t step);
    // One numbered block of base number at position; advances the shape schedule.
    void makeBlockInPos(int number, const qx::Vec2& position);
    // Moves the new-ball threshold past step.
    void calcNewBallIdx(std::uint64_t step);

    const Counters& getCounters() const { return _counters; }
    void setCounters(const Counters& counters) { _counters = counters; }
    double getNewBallThreshold() const { return _newBallThreshold; }
    double getThresholdIncrement() const { return _thresholdIncrement; }
    double getIncrementStep() const { return _incrementStep; }

private:
    qx::Vec2 columnPosition(int column, int columns) const;
    void place(qx::Node* block) const;

    qx::Node* _container = nullptr; // not owned: the field's block container
    float _fieldWidth = 0;
    float _rowY = 0;
    Counters _counters;
    double _newBallThreshold = 2.0, _thresholdIncrement = 5.0, _incrementStep = 7.0;
};
