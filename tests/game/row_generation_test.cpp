// The row schedule over the steps of a game: columns, block counts and numbers, and when
// diamonds, more balls, bombs, boxes and triangles are scheduled and placed. The random
// source is seeded; the checks hold for every draw.
#include "engine/base/AutoreleasePool.h"
#include "game/spBlockBomb.h"
#include "tests/game/GameFieldFixture.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace qx;

namespace {

// What one call of makeRow() saw. numbered and numbers run in parallel, as do items and
// itemNumbers, so the same index gives a block's kind and its number.
struct Row {
    std::uint64_t step = 0;
    int columns = 0;
    std::vector<spBlockBase::TTYPE> numbered, items;
    std::vector<int> numbers;
    std::vector<int> itemNumbers;
    std::set<int> columnsUsed;
    // The pending counters after the row, and what the row placed.
    int boxes = 0, triangles = 0, moreBalls = 0, diamonds = 0, bombs = 0;
    std::uint64_t blocksMade = 0;
};

// makeRow() takes each new row out of the field again, so a test can read well over a hundred rows
// one after another without blocks piling up or a game ending.
class RowGenerationTest : public GameFieldTest {
protected:
    // Makes the row of the field's current step and reads it off the block list.
    Row makeRow() {
        gameLayer* f = field();
        Row row;
        row.step = f->getGameRecord().step;
        // Rows come out of the shared block list, so the blocks present before the call are
        // remembered and skipped below. What is left was made by this makeBlocks() call. The step
        // is also read before the call, because makeBlocks() advances it.
        const std::set<spBlockBase*> before(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end());
        f->makeBlocks();
        row.columns = 4 + int(row.step % 2);
        const float W = gm()->getWinSize().width;
        // The loop walks a copy of the list, because removeFromParent() in its body can change the
        // list it would otherwise be iterating.
        for (spBlockBase* b :
             std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end())) {
            if (before.count(b)) continue;
            EXPECT_FLOAT_EQ(b->getPositionY(), f->getNewRowLine());
            // The column is found by comparing x with each column position, to within 0.01. A
            // block that matches none keeps -1 and fails the next check, and -1 still goes into
            // columnsUsed, so a second stray block fails the uniqueness check as well.
            int column = -1;
            for (int c = 0; c < row.columns; ++c)
                if (std::fabs(b->getPositionX() - rowGenerator::columnX(c, row.columns, W)) < 0.01f) column = c;
            EXPECT_GE(column, 0) << "step " << row.step << ": x " << b->getPositionX() << " is a column";
            EXPECT_TRUE(row.columnsUsed.insert(column).second) << "step " << row.step << ": one block per column";
            if (b->isNumbered()) {
                row.numbered.push_back(b->getType());
                row.numbers.push_back(b->getNumber());
            } else {
                row.items.push_back(b->getType());
                row.itemNumbers.push_back(b->getNumber());
            }
            b->removeFromParent(); // the schedule lives in the field, not in the blocks
        }
        AutoreleasePool::drain();
        // The counters are read once the row is finished, so they already include both what it
        // placed (taken off) and what it scheduled for later rows (added). TheScheduleOverTheSteps
        // separates the two again.
        row.boxes = f->getRows().getCounters().pendingBoxes;
        row.triangles = f->getRows().getCounters().pendingTriangles;
        row.moreBalls = f->getRows().getCounters().pendingMoreBalls;
        row.diamonds = f->getRows().getCounters().pendingDiamonds;
        row.bombs = f->getRows().getCounters().pendingBombs;
        row.blocksMade = f->getRows().getCounters().blocksMade;
        return row;
    }
};

TEST_F(RowGenerationTest, NumbersByStep) {
    struct Case {
        std::uint64_t step;
        int number;
    } cases[] = {{0, 1}, {3, 1}, {4, 2}, {10, 4}, {20, 7}, {50, 15}, {100, 25}, {200, 39}, {500, 59}, {1000, 72}};
    for (const Case& c : cases)
        EXPECT_EQ(rowGenerator::rowNumberForStep(c.step), c.number) << c.step;
    // The number flattens out: it is 72 at step 1000 and still 90 or 91 at step 100 million. The
    // range leaves room for rounding, and the huge step would expose an overflow or unlimited
    // growth.
    EXPECT_LE(rowGenerator::rowNumberForStep(100000000), 91);
    EXPECT_GE(rowGenerator::rowNumberForStep(100000000), 90);
}

TEST_F(RowGenerationTest, ColumnsLieAtTheMiddlePlusMultiplesOf126) {
    const float W = 640;
    // With W = 640 the four columns stand at 131, 257, 383 and 509 and the five at 68, 194, 320,
    // 446 and 572. Both are 126 apart, but four columns are shifted by half of that, so rows of
    // even and odd steps are staggered.
    const float four[] = {W / 2 - 189, W / 2 - 63, W / 2 + 63, W / 2 + 189};
    const float five[] = {W / 2 - 252, W / 2 - 126, W / 2, W / 2 + 126, W / 2 + 252};
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(rowGenerator::columnX(c, 4, W), four[c]);
    for (int c = 0; c < 5; ++c)
        EXPECT_FLOAT_EQ(rowGenerator::columnX(c, 5, W), five[c]);
}

TEST_F(RowGenerationTest, ANewGameMakesTwoRowsOneGapApart) {
    runMainScene();
    gm()->startGame(-1, "");
    ASSERT_NE(field(), nullptr);
    const float gap = _gf_block_move_gap, line = field()->getNewRowLine();
    // Step 0: 4 columns, one circle of 1, no item. Step 1: 5 columns, two circles of 1, and
    // the diamond scheduled by step 0 (with a 70 % roll).
    std::map<float, std::vector<spBlockBase*>> byTarget;
    // Grouping by target height splits the blocks into rows even while they are still moving. The
    // map sorts by height, so its last entry is the highest row.
    for (spBlockBase* b : spBlockBase::_blockList)
        byTarget[b->getTargetPosition().y].push_back(b);
    ASSERT_EQ(byTarget.size(), 2u);
    const auto& first = byTarget.rbegin()->second; // the higher row, made first
    const auto& second = byTarget.begin()->second;
    EXPECT_NEAR(byTarget.rbegin()->first, line + 2 * gap, 0.01);
    EXPECT_NEAR(byTarget.begin()->first, line + gap, 0.01);
    EXPECT_NEAR(first.front()->getPositionY(), line + gap, 0.01) << "the first row jumped one row at once";
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front()->getType(), spBlockBase::TYPE_CIRCLE);
    EXPECT_EQ(first.front()->getNumber(), 1);
    int circles = 0, diamonds = 0;
    for (spBlockBase* b : second) {
        circles += b->getType() == spBlockBase::TYPE_CIRCLE && b->getNumber() == 1;
        diamonds += b->getType() == spBlockBase::TYPE_DIAMOND;
    }
    EXPECT_EQ(circles, 2);
    // The 70 % roll decides whether the diamond is in the second row or still waiting, so only the
    // sum is certain: 1 + 0 or 0 + 1.
    EXPECT_EQ(diamonds + field()->getRows().getCounters().pendingDiamonds, 1) << "placed, or still pending";
    // Scheduling looks at the step after the row: the row of step 1 leads to step 2, which meets
    // the threshold 2. Placed items come from what was pending before, so this more ball can
    // appear in a later row at the earliest.
    EXPECT_EQ(field()->getRows().getCounters().pendingMoreBalls, 1) << "step 2 reached the first threshold";
    EXPECT_DOUBLE_EQ(field()->getRows().getNewBallThreshold(), 7);
    EXPECT_EQ(field()->getGameRecord().step, 2u);
    step(40);
    EXPECT_NEAR(first.front()->getPositionY(), line + 2 * gap, 0.01) << "both rose one more row";
}

TEST_F(RowGenerationTest, TheScheduleOverTheSteps) {
    startNewGame();
    // The two rows of the new game are made; from step 2 on every row is read.
    struct Expect {
        std::uint64_t step;
        int columns, numbered, number;
    } table[] = {{2, 4, 1, 1},   {3, 5, 2, 1},   {4, 4, 1, 2},    {19, 5, 2, 6},  {20, 4, 3, 7},
                 {21, 5, 1, 7},  {22, 4, 2, 7},  {23, 5, 3, 8},   {43, 5, 2, 13}, {50, 4, 3, 15},
                 {84, 4, 1, 22}, {86, 4, 3, 22}, {100, 4, 2, 25}, {147, 5, 1, 32}};
    std::map<std::uint64_t, Expect> expected;
    for (const Expect& e : table)
        expected[e.step] = e;

    std::vector<std::uint64_t> diamondSteps, moreBallSteps, bombSteps, boxAt, triangleAt;
    std::vector<int> bombNumbers;
    // The prev values hold the counters as the row before left them. Each pass compares against
    // them and then moves them on, so the updates at the end of the loop must cover every counter
    // that is compared.
    int prevBoxes = field()->getRows().getCounters().pendingBoxes,
        prevTriangles = field()->getRows().getCounters().pendingTriangles;
    int prevMore = field()->getRows().getCounters().pendingMoreBalls,
        prevDiamonds = field()->getRows().getCounters().pendingDiamonds;
    int prevBombs = field()->getRows().getCounters().pendingBombs;
    std::uint64_t prevMade = field()->getRows().getCounters().blocksMade;
    ASSERT_EQ(prevMade, 3u) << "1 + 2 blocks of the first two rows";
    for (std::uint64_t s = 2; s < 150; ++s) {
        const Row row = makeRow();
        ASSERT_EQ(row.step, s);
        // Below step 20 rows alternate between 1 and 2 numbered blocks; from 20 on they cycle by
        // the remainder of 3. Step 19 gives 19 % 2 + 1 = 2, step 20 gives 20 % 3 + 1 = 3 and step
        // 21 gives 1.
        const int k = s < 20 ? int(s % 2) + 1 : int(s % 3) + 1;
        EXPECT_EQ(int(row.numbered.size()), k) << "step " << s;
        EXPECT_LE(row.items.size(), 1u) << "step " << s;
        const int v = rowGenerator::rowNumberForStep(s);
        int boxesPlaced = 0, trianglesPlaced = 0;
        for (std::size_t i = 0; i < row.numbered.size(); ++i) {
            // A box carries one more than the row's number and a triangle two more. In a row of
            // number 7 a circle shows 7, a box 8 and a triangle 9.
            const int extra = row.numbered[i] == spBlockBase::TYPE_BOX        ? 1
                              : row.numbered[i] == spBlockBase::TYPE_TRIANGLE ? 2
                                                                              : 0;
            EXPECT_EQ(row.numbers[i], v + extra) << "step " << s;
            boxesPlaced += row.numbered[i] == spBlockBase::TYPE_BOX;
            trianglesPlaced += row.numbered[i] == spBlockBase::TYPE_TRIANGLE;
        }
        if (auto it = expected.find(s); it != expected.end()) {
            EXPECT_EQ(row.columns, it->second.columns) << "step " << s;
            EXPECT_EQ(int(row.numbered.size()), it->second.numbered) << "step " << s;
            EXPECT_EQ(v, it->second.number) << "step " << s;
        }
        // Items: placed ones lower their pending count; a row schedules by the rules of t = s + 1.
        int moreBallPlaced = 0, diamondPlaced = 0, bombPlaced = 0;
        for (std::size_t i = 0; i < row.items.size(); ++i) {
            moreBallPlaced += row.items[i] == spBlockBase::TYPE_MORE_BALL;
            diamondPlaced += row.items[i] == spBlockBase::TYPE_DIAMOND;
            if (row.items[i] == spBlockBase::TYPE_BOMB) {
                ++bombPlaced;
                bombNumbers.push_back(row.itemNumbers[i]);
            }
        }
        // The change in a pending counter hides a placement and a scheduling in the same row, so
        // the placed ones are added back. With 1 pending before, 1 placed and 1 still pending
        // after, 1 + 1 - 1 = 1 was scheduled. More balls and bombs are noted under the step the
        // row leads to, diamonds under the row's own step.
        if (row.moreBalls + moreBallPlaced - prevMore == 1) moreBallSteps.push_back(s + 1);
        if (row.diamonds + diamondPlaced - prevDiamonds == 1) diamondSteps.push_back(s);
        if (row.bombs + bombPlaced - prevBombs == 1) bombSteps.push_back(s + 1);
        EXPECT_EQ(row.blocksMade, prevMade + std::uint64_t(k));
        // Boxes every 11th block, triangles every 6th, by blocks made.
        const int boxesScheduled = int(row.blocksMade / 11 - prevMade / 11);
        // The whole-number division counts the multiples of 6 crossed by this row. Going from 5 to
        // 7 blocks gives 7 / 6 - 5 / 6 = 1, while going from 6 to 8 gives 0. A row has at most 3
        // numbered blocks, so it crosses at most one.
        const int trianglesScheduled = int(row.blocksMade / 6 - prevMade / 6);
        EXPECT_EQ(row.boxes, prevBoxes - boxesPlaced + boxesScheduled) << "step " << s;
        EXPECT_EQ(row.triangles, prevTriangles - trianglesPlaced + trianglesScheduled) << "step " << s;
        if (boxesScheduled) boxAt.push_back(row.blocksMade);
        if (trianglesScheduled) triangleAt.push_back(row.blocksMade);
        // An item must have been pending before its row began. What the row itself schedules
        // cannot be in it, so the previous counters are tested here, not the new ones.
        if (prevMore + prevDiamonds + prevBombs == 0) {
            EXPECT_TRUE(row.items.empty()) << "nothing pending, no item";
        }
        prevBoxes = row.boxes;
        prevTriangles = row.triangles;
        prevMore = row.moreBalls;
        prevDiamonds = row.diamonds;
        prevBombs = row.bombs;
        prevMade = row.blocksMade;
    }
    // Step 0's diamond was scheduled by the new game; then after the rows of steps 43, 86, 129.
    EXPECT_EQ(diamondSteps, (std::vector<std::uint64_t>{43, 86, 129}));
    // The more-ball thresholds 2 (during the new game), 7, 19, 43, 84, 147.
    EXPECT_EQ(moreBallSteps, (std::vector<std::uint64_t>{7, 19, 43, 84, 147}));
    // Bombs come every 15 steps, starting with the step after the row of step 2, the first row
    // this loop reads.
    EXPECT_EQ(bombSteps, (std::vector<std::uint64_t>{3, 18, 33, 48, 63, 78, 93, 108, 123, 138}));
    for (std::size_t i = 0; i < bombNumbers.size(); ++i)
        EXPECT_EQ(bombNumbers[i], int(i) + 1) << "bombs count up";
    // The loop above would pass without checking anything if no bomb had been placed, so at least
    // one is demanded.
    EXPECT_FALSE(bombNumbers.empty());
    ASSERT_GE(boxAt.size(), 3u);
    // The count is read after the whole row, which may run past the multiple by up to two blocks:
    // from 10 blocks a row of 3 ends at 13, and 13 % 11 = 2.
    for (std::uint64_t made : boxAt)
        EXPECT_LE(made % 11, 2u) << "the 11th, 22nd, ... block";
    for (std::uint64_t made : triangleAt)
        EXPECT_LE(made % 6, 2u) << "the 6th, 12th, ... block";
}

TEST_F(RowGenerationTest, ALoadedStepMovesTheNewBallThresholdPastIt) {
    runMainScene();
    gm()->startGame(-1, "");
    // A new game passed the threshold 2 at its second row: (2, 5, 7) became (7, 12, 12).
    EXPECT_DOUBLE_EQ(field()->getRows().getNewBallThreshold(), 7);
    EXPECT_DOUBLE_EQ(field()->getRows().getThresholdIncrement(), 12);
    EXPECT_DOUBLE_EQ(field()->getRows().getIncrementStep(), 12);
    // A game continued at step 50 passes 7, 19 and 43: the next more ball comes at 84.
    field()->gameRecord().step = 50;
    field()->calcNewBallIdx();
    // On each pass the increment is added to the threshold, the increment step to the increment,
    // and 5 to the increment step. From (7, 12, 12) this gives (19, 24, 17), (43, 41, 22) and (84,
    // 63, 27), the first threshold beyond 50.
    EXPECT_DOUBLE_EQ(field()->getRows().getNewBallThreshold(), 84);
    EXPECT_DOUBLE_EQ(field()->getRows().getThresholdIncrement(), 63);
    EXPECT_DOUBLE_EQ(field()->getRows().getIncrementStep(), 27);
    field()->gameRecord().step = 84;
    field()->calcNewBallIdx();
    EXPECT_DOUBLE_EQ(field()->getRows().getNewBallThreshold(), 147) << "a threshold equal to the step is passed";
    EXPECT_DOUBLE_EQ(field()->getRows().getThresholdIncrement(), 90);
}

// The generator needs no play field: it makes rows into any container it is given.
TEST_F(RowGenerationTest, TheGeneratorMakesRowsIntoTheContainerItIsGiven) {
    runMainScene();
    Node* container = Node::create();
    mainScene::_this->addChild(container);
    rowGenerator rows;
    rows.setField(container, 640, 75);
    EXPECT_EQ(rows.makeBlocks(0), 1u);
    ASSERT_EQ(container->getChildrenCount(), 1u) << "step 0: one circle, no item";
    Node* first = container->getChildren().front();
    EXPECT_EQ(first->getLocalZOrder(), gameLayer::kBlockZ);
    EXPECT_FLOAT_EQ(first->getPositionY(), 75);
    EXPECT_EQ(rows.getCounters().pendingDiamonds, 1) << "a diamond after the row of step 0";
    // The return value counts numbered blocks only. The pending diamond may be placed in this row
    // too, and the result is still 2.
    EXPECT_EQ(rows.makeBlocks(1), 2u);
    EXPECT_EQ(rows.getCounters().blocksMade, 3u);
    EXPECT_EQ(rows.getCounters().pendingMoreBalls, 1) << "step 2 reaches the first threshold";
    EXPECT_DOUBLE_EQ(rows.getNewBallThreshold(), 7);
    // The container holds the rows of steps 0 and 1 together, so each x may match a column of
    // either the four-column or the five-column layout.
    std::vector<float> columns;
    for (int n : {4, 5})
        for (int c = 0; c < n; ++c)
            columns.push_back(rowGenerator::columnX(c, n, 640));
    for (Node* block : container->getChildren()) {
        const float x = block->getPositionX();
        EXPECT_TRUE(std::any_of(columns.begin(), columns.end(), [x](float c) { return std::fabs(c - x) < 0.01f; }))
            << x;
    }
    container->removeFromParent();
}

} // namespace
