/*
 * Builds one row of blocks per call and keeps the schedule that decides what later rows contain. A
 * row first gets its column count and block count from the step, then may place one pending item
 * in a random column, and then fills other free columns with numbered blocks. What a row earns is
 * added to the pending counters after it is placed, so it appears in a later row at the earliest.
 * setField must come before the first row.
 */
#include "game/rowGenerator.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Node.h"
#include "game/gameLayer.h"
#include "game/spBlockBomb.h"
#include "game/spBlockBox.h"
#include "game/spBlockCircle.h"
#include "game/spBlockDiamond.h"
#include "game/spBlockMoreBall.h"
#include "game/spBlockTriangle.h"
#include <algorithm>
#include <cmath>

using namespace qx;

float _gf_block_move_gap = rowGenerator::kNominalRowGap;

namespace {
// A roll of arc4random() mod 100.
int roll() { return int(random32() % 100); }
} // namespace

float rowGenerator::computeRowGap(float screenHeight) {
    const double g0 = kNominalRowGap;
    const double bottomMargin = std::min(double(screenHeight) - 855.0, 110.0);
    const double f = double(screenHeight) - 120.0 - bottomMargin + g0;
    const double r = f / g0;
    double gap = g0;
    // Taller screens get wider gaps, not more rows: height 1136 gives f = 1026, r = 8.55 and a gap
    // of about 121.4.
    if (r >= 8.45) {
        gap = f / 8.45;
    } else {
        // The gap is adjusted so that the leftover part of a row lies between 0.2 and 0.45. Height
        // 1058 gives f = 948 and r = 7.9, so the gap is 948 / 8.2, about 115.6.
        const double m = std::floor(r);
        const double p = r - m;
        if (p > 0.8)
            gap = f / (m + 1.2);
        else if (p > 0.45)
            gap = f / (m + 0.45);
        else if (p < 0.2)
            gap = f / (m + 0.2);
    }
    return float(gap);
}

// Step 0 gives 1 and step 100 gives 100 / 4.1 + 1, cut to 25. The quotient stays below 1 / 0.011,
// so the result never passes 91.
int rowGenerator::rowNumberForStep(std::uint64_t step) {
    const float denominator = float(double(step) * 0.011 + 3.0);
    const float v = float(step) / denominator + 1.0f;
    return int(v);
}

float rowGenerator::columnX(int column, int columns, float fieldWidth) {
    return fieldWidth / 2 + (float(column) - float(columns - 1) / 2.f) * kColumnSpacing;
}

void rowGenerator::setField(Node* container, float fieldWidth, float rowY) {
    _container = container;
    _fieldWidth = fieldWidth;
    _rowY = rowY;
}

Vec2 rowGenerator::columnPosition(int column, int columns) const {
    return {columnX(column, columns, _fieldWidth), _rowY};
}

void rowGenerator::place(Node* block) const {
    QX_ASSERT(_container != nullptr, "rowGenerator::setField was not called");
    if (block && _container) _container->addChild(block, gameLayer::kBlockZ);
}

std::uint64_t rowGenerator::makeBlocks(std::uint64_t s) {
    const int n = 4 + int(s % 2);
    const int k = s < 20 ? int(s % 2) + 1 : int(s % 3) + 1;
    bool used[5] = {};
    if (_counters.pendingMoreBalls >= 1 || _counters.pendingDiamonds >= 1 || _counters.pendingBombs >= 1) {
        const int column = int(random32() % std::uint32_t(n));
        // The column stays reserved even when every roll below fails; it is then empty in this row
        // and the item remains pending.
        used[column] = true;
        const Vec2 p = columnPosition(column, n);
        spBlockBase* item = nullptr;
        if (_counters.pendingMoreBalls >= 1 && roll() < 70) {
            item = spBlockMoreBall::create(p, -1, -1, 0);
            --_counters.pendingMoreBalls;
        } else if (_counters.pendingDiamonds >= 1 && roll() < 70) {
            item = spBlockDiamond::create(p, 3, -1, -1, 0);
            --_counters.pendingDiamonds;
        } else if (_counters.pendingBombs >= 1 && roll() < 70) {
            ++_counters.bombsMade;
            item = spBlockBomb::create(p, _counters.bombsMade, -1, -1, 0);
            --_counters.pendingBombs;
        }
        place(item);
    }
    const int number = rowNumberForStep(s);
    // At most three blocks and one item share at least four columns, so the redraw loop can always
    // find a free one.
    for (int i = 0; i < k; ++i) {
        int column = 0;
        do {
            column = int(random32() % std::uint32_t(n));
        } while (used[column]);
        used[column] = true;
        makeBlockInPos(number, columnPosition(column, n));
    }
    const std::uint64_t t = s + 1;
    if (t != 0 && (t - 1) % 43 == 0) ++_counters.pendingDiamonds;
    if (double(t) >= _newBallThreshold) {
        ++_counters.pendingMoreBalls;
        calcNewBallIdx(t);
    }
    // Without the t >= 3 test, t = 2 would wrap to 2^64 - 1, a multiple of 15, and schedule an
    // extra bomb.
    if (t >= 3 && (t - 3) % 15 == 0) ++_counters.pendingBombs;
    return t;
}

// With both shapes pending, a box comes up in about 60% of cases, a triangle in 24% and a circle
// in 16%.
void rowGenerator::makeBlockInPos(int number, const Vec2& position) {
    spBlockBase* block = nullptr;
    if (_counters.pendingBoxes >= 1 && roll() < 60) {
        block = spBlockBox::create(position, number + 1, -1, -1, 0);
        --_counters.pendingBoxes;
    } else if (_counters.pendingTriangles >= 1 && roll() < 60) {
        block = spBlockTriangle::create(position, number + 2, -1, -1, 0);
        --_counters.pendingTriangles;
    } else {
        block = spBlockCircle::create(position, number, -1, -1, 0);
    }
    place(block);
    ++_counters.blocksMade;
    if (_counters.blocksMade % 11 == 0) ++_counters.pendingBoxes;
    if (_counters.blocksMade % 6 == 0) ++_counters.pendingTriangles;
}

// The loop passes several thresholds at once after a load: step 50 moves 2 through 7, 19 and 43 to
// 84. It never moves back.
void rowGenerator::calcNewBallIdx(std::uint64_t step) {
    const double s = double(step);
    while (_newBallThreshold <= s) {
        _newBallThreshold += _thresholdIncrement;
        _thresholdIncrement = _incrementStep + _thresholdIncrement;
        _incrementStep += 5;
    }
}
