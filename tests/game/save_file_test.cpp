// The in-game save file: its exact text and encryption, a field written and read back, the
// blocks rebuilt by kind, damaged files that start a new game, the turn ends that save, the
// replaced file going only after the settings name its successor, and save-point files.
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "_common/PathManager.h"
#include "_common/saveQueue.h"
#include "engine/base/AutoreleasePool.h"
#include "game/flow/privateInfo.h"
#include "game/gameSaveFile.h"
#include "game/spBlockBomb.h"
#include "game/spBlockBox.h"
#include "game/spBlockCircle.h"
#include "game/spBlockDiamond.h"
#include "game/spBlockMoreBall.h"
#include "game/spBlockTriangle.h"
#include "tests/game/GameFieldFixture.h"
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using namespace qx;
using qx::test::LogCapture;
namespace fs = std::filesystem;

namespace {

// The example of a field with one circle.
const std::string kExample =
    R"({"D":{"TopScore":12,"PerfectCnt":0,"BombChanceCnt":1,"GameLine":5,"BlockCount":7,"MakeBox":0,)"
    R"("MakeTriangle":1,"MakeNewBall":0,"MakeDiamond":0,"MakeBomb":1,"BallCount":2,"NewBombNum":0,)"
    R"("PerfectContinue":0,"blocks":[{"type":1,"num":2,"maxvalue":2,"RotateDir":0,"posx":320,"posy":604.5,"angle":0}]}})";

// One block as a save entry describes it, copied by value. A test can therefore still compare it
// after the field it came from, and the block objects with it, have been replaced by the field
// that was read back.
struct BlockState {
    int type, number, maxValue, rotateDir;
    float x, y, angle;
};

// capture() fills this by position, without member names. The run of int counters from boxes to
// streak must keep the order used there: two of them swapped on one side only would still compile,
// and the checks would then read the wrong counter.
struct FieldState {
    std::uint64_t score, perfect, bombChances, step, blocksMade;
    int boxes, triangles, moreBalls, diamonds, bombs, balls, bombsMade, streak;
    std::vector<BlockState> blocks;
};

// What the background writer still holds is part of what the game saved.
std::string readAll(const std::string& path) {
    // Draining has to come before the stream is opened; a stream opened earlier could find no file
    // or the text of an earlier save.
    saveQueue::drain();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string rather than an error, so a missing file
    // shows up as a failed text comparison in the caller.
    s << in.rdbuf();
    return s.str();
}

// Writes straight to the path, past the save queue, and closes the stream on return, so the file
// is complete when a field is opened with it. Truncation matters because tests reuse one file name
// for texts of different lengths.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The line break is part of the file format. Tests compare whole files with this result byte for
// byte, so it must match what the game writes, down to the last character.
std::string encrypted(const std::string& plain) { return AESEncrypt(plain, CipherKeys::getAppEncKey()) + "\n"; }

// "YYYYMMDDhhmmss.dat" or "YYYYMMDDhhmmss_<n>.dat".
bool isCurrentGameName(const std::string& name) {
    // An empty string does not count as digits. That is what turns away a name with an underscore
    // but no number, such as "20200101000001_.dat".
    auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    // 18 is the 14 digits of the time plus the 4 characters of ".dat". The size is tested first
    // because the subtraction below would wrap around for a shorter name.
    if (name.size() < 18 || !name.ends_with(".dat") || !digits(name.substr(0, 14))) return false;
    // For "20200101000001_3.dat", 20 characters long, this takes 20 - 18 = 2 characters from
    // position 14, "_3"; the part after the underscore must then be digits. Without a suffix
    // nothing is left, which is accepted too.
    const std::string rest = name.substr(14, name.size() - 18);
    return rest.empty() || (rest[0] == '_' && digits(rest.substr(1)));
}

// The text without the values of "angle" (turning blocks turn on after a save).
std::string withoutAngles(std::string text) {
    // Each pass erases from the key up to the closing brace, so `"posy":604.5,"angle":30}` becomes
    // `"posy":604.5,}`. This relies on the angle being the last member of a block entry; a member
    // written after it would silently drop out of the comparison. The result is for comparing
    // only, as it is no longer valid JSON.
    for (std::size_t at = text.find("\"angle\":"); at != std::string::npos; at = text.find("\"angle\":", at + 1))
        text.erase(at, text.find('}', at) - at);
    return text;
}

// Each test starts in the main scene and usually puts a file in the documents folder, opens a
// field with it and looks at the field and at spBlockBase::_blockList. That list is static, shared
// by whatever blocks are alive, so the helpers take care to let go of old blocks before new ones
// are counted.
class SaveFileTest : public GameFieldTest {
protected:
    void SetUp() override {
        GameFieldTest::SetUp();
        runMainScene();
    }
    static std::string plainOf(const std::string& path) {
        return AESDecrypt(readAll(path), CipherKeys::getAppEncKey());
    }
    // A game file with this plain text in the documents folder; its full path.
    static std::string putGameFile(const std::string& name, const std::string& plain) {
        // Only the file is made; the settings are not told about it. Opening a field with this
        // path therefore tests reading alone, and the field does not treat the file as its own
        // current one.
        const std::string path = gm()->getGameDataFullPath(name);
        writeAll(path, encrypted(plain));
        return path;
    }
    // A play field built with path (as the screen flow builds it).
    static void openField(const std::string& path) {
        if (gm()->getCurScene() != SCENE_MAIN) gm()->changeScene(SCENE_MAIN, false);
        // Leaving the old scene may leave objects waiting in the pool. They are let go before the
        // next field is built, since blocks surviving from the last field would otherwise be
        // counted in the shared list as blocks of the new one.
        AutoreleasePool::drain();
        // An empty path starts a new game; a path that cannot be read ends in a new game as well,
        // so the field exists either way and isResumed() tells the two outcomes apart.
        gm()->startGame(-1, path);
        ASSERT_NE(field(), nullptr);
    }
    // Needs an open field. It takes copies at this moment, so a test must capture before it runs
    // more frames: turning blocks change their angle with every step.
    static FieldState capture() {
        const gameLayer* f = field();
        FieldState s{f->getGameRecord().score,
                     f->getGameRecord().perfect,
                     f->getBombs().getBombChances(),
                     f->getGameRecord().step,
                     f->getRows().getCounters().blocksMade,
                     f->getRows().getCounters().pendingBoxes,
                     f->getRows().getCounters().pendingTriangles,
                     f->getRows().getCounters().pendingMoreBalls,
                     f->getRows().getCounters().pendingDiamonds,
                     f->getRows().getCounters().pendingBombs,
                     int(f->getGameRecord().ballCnt),
                     f->getRows().getCounters().bombsMade,
                     f->getPerfectStreak(),
                     {}};
        // The list order is kept, because expectSameField() pairs the blocks by index and the file
        // is expected to bring them back in the order they were written.
        for (const spBlockBase* b : spBlockBase::_blockList)
            s.blocks.push_back({b->getType(), b->getNumber(), b->getMaxValue(), b->getRotateDir(),
                                b->getTargetPosition().x, b->getTargetPosition().y, b->getRotation()});
        return s;
    }
    static void expectSameField(const FieldState& a, const FieldState& b) {
        EXPECT_EQ(a.score, b.score);
        EXPECT_EQ(a.perfect, b.perfect);
        EXPECT_EQ(a.bombChances, b.bombChances);
        EXPECT_EQ(a.step, b.step);
        EXPECT_EQ(a.blocksMade, b.blocksMade);
        EXPECT_EQ(a.boxes, b.boxes);
        EXPECT_EQ(a.triangles, b.triangles);
        EXPECT_EQ(a.moreBalls, b.moreBalls);
        EXPECT_EQ(a.diamonds, b.diamonds);
        EXPECT_EQ(a.bombs, b.bombs);
        EXPECT_EQ(a.balls, b.balls);
        EXPECT_EQ(a.bombsMade, b.bombsMade);
        EXPECT_EQ(a.streak, b.streak);
        // The sizes must agree before the loop indexes both lists with one counter. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(a.blocks.size(), b.blocks.size());
        for (std::size_t i = 0; i < a.blocks.size(); ++i) {
            SCOPED_TRACE("block " + std::to_string(i));
            const BlockState &p = a.blocks[i], &q = b.blocks[i];
            EXPECT_EQ(p.type, q.type);
            EXPECT_EQ(p.number, q.number);
            EXPECT_EQ(p.maxValue, q.maxValue);
            EXPECT_EQ(p.rotateDir, q.rotateDir);
            // Six significant digits are kept.
            EXPECT_NEAR(p.x, q.x, 1e-5 * std::max(1.f, std::fabs(p.x)));
            // The tolerance grows with the value: about 0.006 for 604.5, where six digits are
            // exact to 0.0005. Below 1 it stays at 1e-5, so a value near 0 is not asked to match
            // exactly.
            EXPECT_NEAR(p.y, q.y, 1e-5 * std::max(1.f, std::fabs(p.y)));
            EXPECT_NEAR(p.angle, q.angle, 1e-5 * std::max(1.f, std::fabs(p.angle)));
        }
    }
    static void clearBlocks() {
        // Walks a copy, since removing a block can change the list while it is being iterated.
        for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
            b->removeFromParent();
        AutoreleasePool::drain();
    }
    // Adds a block in place of those it would overlap (two blocks never share a cell).
    template <class T> static T* put(T* block) {
        // The new block is already in the list when it gets here, as creating it enters it, hence
        // the test against itself below. Neighbours closer than the reader's own minimum spacing
        // are removed because the reader would skip one of the two, and the field read back would
        // then have fewer blocks than the one saved.
        for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
            if (b != block &&
                b->getTargetPosition().distance(block->getTargetPosition()) < gameSaveFile::kMinSavedBlockSpacing)
                b->removeFromParent();
        field()->getBlockContainer()->addChild(block, 100);
        return block;
    }
    // Ends the turn without a volley and runs until the next aiming phase.
    bool endTurn() {
        // The count of aiming phases is taken first and waited on, not isAiming(): the field may
        // still be aiming just after the call below, and the wait would be over before the turn
        // had ended. A game over also ends the wait and also returns true.
        const std::uint64_t phases = field()->getAimingPhases();
        field()->touchReadyWithDelay(0.1f);
        const bool ended =
            runUntil([phases] { return field()->getAimingPhases() > phases || field()->isGameOver(); }, 600);
        // After this the turn's queued file work is done, so callers may look into the folder
        // directly.
        saveQueue::drain();
        return ended;
    }
    // The game files (not save points) in the documents folder.
    static std::vector<std::string> gameFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(PathManager::getInstance()->getDocumentPath())) {
            const std::string n = e.path().filename().string();
            // Save points share the folder and the extension and differ only by their "p_" prefix.
            if (e.is_regular_file() && n.ends_with(".dat") && !n.starts_with("p_")) names.push_back(n);
        }
        // A directory is listed in no particular order; sorting makes the result comparable with
        // an expected list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Takes the whole JSON array, brackets included, and gives it a small valid head. The members
    // left out take their defaults, so a test using this depends on its blocks alone.
    static std::string withBlocks(const std::string& blocks) {
        return R"({"D":{"TopScore":3,"GameLine":7,"BallCount":2,"blocks":)" + blocks + "}}";
    }
};

// Seeded mutations of a valid save (values of every kind in every member, cut and doubled
// pieces, stray bytes) read through the whole reader: each gives the saved game or a new one,
// never a crash, an endless value or a field beyond its limits.
TEST_F(SaveFileTest, MutatedSavesNeverBreakTheReader) {
    // Values chosen at the edges of the number types: 1e308 fits a double but not a float,
    // -2147483649 is one below the smallest 32-bit int, 18446744073709551616 is one above the
    // largest unsigned 64-bit value, and 1e-320 is too small for a normal double. The others are
    // of the wrong JSON kind for most members.
    const char* values[] = {"null", "true",  "-1", "0",  "1e308",     "-2147483649",  "18446744073709551616",
                            "1.5",  "\"x\"", "[]", "{}", "[[[[1]]]]", "{\"type\":6}", "1e-320",
                            "-0"};
    // The seed is fixed and the output of mt19937 is laid down by the standard, so each run makes
    // the same 300 texts and a failing round can be repeated.
    std::mt19937 random(20261223);
    // A plain remainder is used because the standard distributions may give different numbers in
    // different libraries. n must not be 0, which is why the edit loop stops once the text is
    // empty.
    auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
    for (int round = 0; round < 300; ++round) {
        std::string text = kExample;
        const int edits = 1 + int(pick(4));
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = pick(text.size());
            switch (pick(4)) {
            case 0: { // a member's value replaced
                // Takes the first colon at or after the chosen place, and its value up to the next
                // comma or closing bracket. A plain number is swapped cleanly, but for "blocks"
                // the first comma lies inside the first entry, so `[{"type":1` is replaced as one
                // piece and the brackets no longer match. Both outcomes are wanted here.
                std::size_t colon = text.find(':', at);
                if (colon == std::string::npos) break;
                std::size_t end = text.find_first_of(",}]", colon + 1);
                if (end == std::string::npos) break;
                text.replace(colon + 1, end - colon - 1, values[pick(std::size(values))]);
                break;
            }
            case 1:
                text.erase(at, 1 + pick(8));
                break; // a piece cut out
            case 2:
                // substr() makes a copy before the text is changed and stops at the end of the
                // text, so a piece near the end is simply shorter.
                text.insert(at, text.substr(at, 1 + pick(40)));
                break; // a piece doubled
            default:
                text[at] = char(random() % 256);
                break; // a stray byte
            }
        }
        // The full text goes into the trace, so a failure shows the exact input without replaying
        // the earlier rounds.
        SCOPED_TRACE("round " + std::to_string(round) + ": " + text);
        const std::string path = putGameFile("mutated.dat", text);
        LogCapture log;
        openField(path);
        // Checked again although openField() asserts the same: a fatal failure in a helper does
        // not end the test, and the lines below need a field.
        ASSERT_NE(field(), nullptr);
        EXPECT_LE(spBlockBase::_blockList.size(), 512u);
        for (const spBlockBase* b : spBlockBase::_blockList) {
            // A huge coordinate such as 1e308 becomes infinite when stored as a float, unless the
            // reader limits it first; these checks would catch that.
            EXPECT_TRUE(std::isfinite(b->getTargetPosition().x) && std::isfinite(b->getTargetPosition().y));
            EXPECT_TRUE(std::isfinite(b->getRotation()));
        }
    }
}

// Reads a text written by hand and expects the game to write the same letters. Member order,
// number format and spacing are thereby pinned, so changing any of them in the writer fails here
// even if the reader still copes.
TEST_F(SaveFileTest, TheExampleTextReadsBackAndIsWrittenAgainLetterForLetter) {
    const std::string path = putGameFile("example.dat", kExample);
    openField(path);
    ASSERT_TRUE(field()->isResumed());
    const FieldState s = capture();
    EXPECT_EQ(s.score, 12u);
    EXPECT_EQ(s.perfect, 0u);
    EXPECT_EQ(s.bombChances, 1u);
    EXPECT_EQ(s.step, 5u);
    EXPECT_EQ(s.blocksMade, 7u);
    EXPECT_EQ(s.triangles, 1);
    EXPECT_EQ(s.bombs, 1);
    EXPECT_EQ(s.boxes + s.moreBalls + s.diamonds + s.bombsMade + s.streak, 0);
    EXPECT_EQ(s.balls, 2);
    ASSERT_EQ(s.blocks.size(), 1u);
    ASSERT_NE(dynamic_cast<spBlockCircle*>(spBlockBase::_blockList.front()), nullptr);
    EXPECT_EQ(s.blocks[0].number, 2);
    EXPECT_EQ(s.blocks[0].maxValue, 2);
    EXPECT_EQ(spBlockBase::_blockList.front()->getPosition(), Vec2(320, 604.5f)) << "placed at its target";
    EXPECT_TRUE(field()->isAiming()) << "a continued game goes on with aiming";
    EXPECT_EQ(field()->getBallsLeft(), 2);
    // Step 5: the field made its own current file at once, with the same text.
    const std::string current = gm()->getCurGameDataFileName();
    // The name is new, not "example.dat": a resumed field saves under a name of its own and makes
    // that the current one.
    EXPECT_TRUE(isCurrentGameName(current)) << current;
    EXPECT_EQ(field()->makeSaveGameText(), kExample);
    EXPECT_EQ(readAll(gm()->getCurGameDataFullPath()), encrypted(kExample)) << "lowercase hex of the cipher, then \\n";
    EXPECT_TRUE(fs::exists(path)) << "a file the settings never named is not the field's to delete";
}

TEST_F(SaveFileTest, AGameSavedAtStep50ContinuesWithTheNextMoreBallAtStep84) {
    // No pending items: the more-ball count below changes only by the threshold.
    const std::string saved =
        R"({"D":{"TopScore":4321,"PerfectCnt":3,"BombChanceCnt":2,"GameLine":50,"BlockCount":130,"MakeBox":0,)"
        R"("MakeTriangle":0,"MakeNewBall":0,"MakeDiamond":0,"MakeBomb":0,"BallCount":17,"NewBombNum":3,)"
        R"("PerfectContinue":1,"blocks":[{"type":2,"num":21,"maxvalue":21,"RotateDir":1,"posx":257,"posy":482.5,"angle":154.5}]}})";
    openField(putGameFile("step50.dat", saved));
    ASSERT_TRUE(field()->isResumed());
    // Has to come before any frames are run. The box has a rotate direction of 1, so its angle
    // would move on from 154.5 and the texts would differ.
    EXPECT_EQ(field()->makeSaveGameText(), saved);
    // The threshold is not in the file. It has to be worked out again from the saved step, and a
    // wrong result would hand out the next extra ball too early or too late.
    EXPECT_DOUBLE_EQ(field()->getRows().getNewBallThreshold(), 84);
    EXPECT_EQ(field()->getBombs().getBombChances(), 2u) << "the bomb chances survive";
    EXPECT_FLOAT_EQ(spBlockBase::_blockList.front()->getRotation(), 154.5f) << "turning starts from the saved angle";
    // Each makeBlocks() call moves the game on by one row, so the loop covers the 34 rows from 51
    // to 84. The pending count must stay 0 up to row 83 and become 1 exactly on row 84.
    for (std::uint64_t step = 51; step <= 84; ++step) {
        field()->makeBlocks();
        ASSERT_EQ(field()->getGameRecord().step, step);
        EXPECT_EQ(field()->getRows().getCounters().pendingMoreBalls, step < 84 ? 0 : 1) << "row " << step;
    }
    EXPECT_DOUBLE_EQ(field()->getRows().getNewBallThreshold(), 84 + 63) << "and the one after";
}

TEST_F(SaveFileTest, AFieldWrittenAndReadBackIsTheSameField) {
    openField("");
    ASSERT_TRUE(runUntil([] { return field()->isAiming(); }, 600));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(endTurn());
    // Every kind, turning ones at an angle; the danger row too.
    put(spBlockBox::create(Vec2(194, 300.25f), 9, 11, 1, 77.125f));
    put(spBlockTriangle::create(Vec2(446, 300), 4, -1, 0, -33.3f));
    put(spBlockDiamond::create(Vec2(320, 420), 2, 3, -1, 0));
    put(spBlockBomb::create(Vec2(100, 540), 1, -1, -1, 0));
    put(spBlockMoreBall::create(Vec2(540, 660), -1, -1, 0));
    put(spBlockCircle::create(Vec2(320, field()->getDangerBase() + 5), 3, -1, -1, 0));
    field()->addBombChanceFinish();
    // State and text are taken together, with no frame in between, so both describe the same
    // angles. Opening the saved file below replaces this field, after which only these copies are
    // left to compare with.
    const FieldState before = capture();
    const std::string text = field()->makeSaveGameText();
    const std::string name = field()->saveGameData("");
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(plainOf(gm()->getGameDataFullPath(name)), text);

    openField(gm()->getGameDataFullPath(name));
    ASSERT_TRUE(field()->isResumed());
    expectSameField(capture(), before);
    EXPECT_EQ(field()->makeSaveGameText(), text) << "six digits read back write the same digits";
    // The kinds' own classes, in the container, with their bodies.
    const std::size_t n = spBlockBase::_blockList.size();
    // Guards the index below: with fewer than six blocks, n - 6 would wrap around to a huge
    // number.
    ASSERT_GE(n, 6u);
    // Maps 0 to 5 onto the six blocks placed by hand, behind those the turns made. With 20 blocks,
    // last(0) is index 14 and last(5) is index 19.
    auto last = [n](std::size_t i) { return spBlockBase::_blockList[n - 6 + i]; };
    EXPECT_NE(dynamic_cast<const spBlockBox*>(last(0)), nullptr);
    EXPECT_NE(dynamic_cast<const spBlockTriangle*>(last(1)), nullptr);
    EXPECT_NE(dynamic_cast<const spBlockDiamond*>(last(2)), nullptr);
    EXPECT_NE(dynamic_cast<const spBlockBomb*>(last(3)), nullptr);
    EXPECT_NE(dynamic_cast<const spBlockMoreBall*>(last(4)), nullptr);
    EXPECT_NE(dynamic_cast<const spBlockCircle*>(last(5)), nullptr);
    EXPECT_TRUE(last(5)->isInDangerRow());
    for (const spBlockBase* b : spBlockBase::_blockList) {
        EXPECT_EQ(b->getParent(), field()->getBlockContainer());
        EXPECT_EQ(b->getLocalZOrder(), 100);
        EXPECT_NE(b->getPhysicsBody(), nullptr);
    }
}

TEST_F(SaveFileTest, BlocksAreRebuiltByKindAndKindsOutsideTheTableAreCircles) {
    // The rows pin the defaults too. Without "maxvalue" a block reads back 3, as in the row with
    // only a "num" of 2, while a "maxvalue" of -1 takes the block's number, 5 in the third row.
    // Kind 4 comes back with number 1 though 9 was written. Kinds 9, 0, -7 and a missing kind all
    // become 1, the circle.
    struct Case {
        const char* entry;
        int type, number, maxValue, rotateDir;
        float x, y, angle;
    } cases[] = {
        {R"({"type":9,"num":4,"maxvalue":6,"RotateDir":0,"posx":100,"posy":200,"angle":0})", 1, 4, 6, 0, 100, 200, 0},
        {R"({"type":0,"num":2})", 1, 2, 3, 0, 0, 0, 0},
        {R"({"type":-7,"num":5,"maxvalue":-1})", 1, 5, 5, 0, 0, 0, 0},
        {R"({"num":3,"posx":12.5,"posy":7})", 1, 3, 3, 0, 12.5f, 7, 0},
        {R"({})", 1, 1, 3, 0, 0, 0, 0},
        {R"({"type":2,"num":8,"maxvalue":8,"RotateDir":1,"posx":1,"posy":2,"angle":45})", 2, 8, 8, 1, 1, 2, 45},
        {R"({"type":3,"num":6,"maxvalue":6,"RotateDir":0,"angle":-10.5})", 3, 6, 6, 0, 0, 0, -10.5f},
        {R"({"type":4,"num":9,"maxvalue":1})", 4, 1, 1, 0, 0, 0, 0},
        {R"({"type":5,"num":2,"maxvalue":3})", 5, 2, 3, 0, 0, 0, 0},
        {R"({"type":6,"num":1,"maxvalue":1})", 6, 1, 1, 0, 0, 0, 0},
        // Numbers written as text are read by their leading number.
        {R"({"type":"2","num":"7x","posx":"33"})", 2, 7, 3, 0, 33, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        openField(putGameFile("kind.dat", withBlocks(std::string("[") + c.entry + "]")));
        ASSERT_TRUE(field()->isResumed());
        ASSERT_EQ(spBlockBase::_blockList.size(), 1u);
        const spBlockBase* b = spBlockBase::_blockList.front();
        EXPECT_EQ(b->getType(), c.type);
        // Checks both directions: kind 1 must be a circle object, and no other kind may be one.
        // Comparing getType() alone would not show a block built from the wrong class.
        EXPECT_EQ(c.type == 1, dynamic_cast<const spBlockCircle*>(b) != nullptr);
        EXPECT_EQ(b->getNumber(), c.number);
        EXPECT_EQ(b->getMaxValue(), c.maxValue);
        EXPECT_EQ(b->getRotateDir(), c.rotateDir);
        EXPECT_EQ(b->getTargetPosition(), Vec2(c.x, c.y));
        // Only kinds 2 and 3 have rows with an angle other than 0, so only theirs is compared.
        if (c.type == 2 || c.type == 3) {
            EXPECT_FLOAT_EQ(b->getRotation(), c.angle);
        }
    }
}

// A box that turned for half an hour comes back at the turn it stood at, and is written so.
TEST_F(SaveFileTest, SavedAnglesKeepTheTurnOfTheBlockHoweverLongItTurned) {
    // Whole turns are taken off until the angle lies within half a turn of 0. 90030 is 250 turns
    // of 360 plus 30; -190 plus one turn is 170; 1e9 leaves 280 after 2777777 turns, which is the
    // same direction as -80. 179.5 already lies in range and stays.
    struct Case {
        const char* saved;
        float loaded;
    } cases[] = {{"90030", 30}, {"-90030", -30}, {"725", 5}, {"-190", 170}, {"1e9", -80}, {"179.5", 179.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        LogCapture log;
        openField(
            putGameFile("turned.dat", withBlocks(std::string(R"([{"type":2,"num":8,"angle":)") + c.saved + "}]")));
        ASSERT_EQ(spBlockBase::_blockList.size(), 1u);
        EXPECT_NEAR(spBlockBase::_blockList.front()->getRotation(), c.loaded, 1e-3);
        EXPECT_TRUE(log.lines().empty()) << "a long turn is no damage";
    }
    // Uses the block of the last case, which is still on the field. Written with six significant
    // digits, 90030.25 would lose its fraction, so the whole turns have to come off before the
    // number is written for 30.25 to appear.
    spBlockBase::_blockList.front()->setRotation(90030.25f);
    const std::string text = field()->makeSaveGameText();
    EXPECT_NE(text.find(R"("angle":30.25)"), std::string::npos) << text;
}

TEST_F(SaveFileTest, ValuesNoFieldHoldsAreBroughtIntoRangeAndReported) {
    LogCapture log;
    // The last entry is given a posx of 300 to stand clear of the kind 6 block, which has no
    // position and so lands at 0, 0. Without that distance it would be skipped as overlapping and
    // the counts below would change.
    openField(putGameFile("range.dat",
                          R"({"D":{"GameLine":9,"BallCount":-5,"MakeBox":2147483647,"NewBombNum":-1,"blocks":[)"
                          R"({"type":5,"num":2147483647,"maxvalue":2147483647,"posx":1e300,"posy":-1e300,"angle":1e9},)"
                          R"({"type":6,"num":-3},7,"x",[1],null,{"type":1,"num":0,"posx":300}]}})"));
    ASSERT_TRUE(field()->isResumed());
    EXPECT_EQ(int(field()->getGameRecord().ballCnt), 0);
    EXPECT_EQ(field()->getRows().getCounters().pendingBoxes, gameSaveFile::kMaxSavedCount);
    EXPECT_EQ(field()->getRows().getCounters().bombsMade, 0);
    ASSERT_EQ(spBlockBase::_blockList.size(), 3u) << "entries that are not objects are skipped";
    const spBlockBase* diamond = spBlockBase::_blockList[0];
    EXPECT_EQ(diamond->getNumber(), gameSaveFile::kMaxSavedNumber);
    EXPECT_EQ(diamond->getMaxValue(), gameSaveFile::kMaxSavedNumber);
    EXPECT_EQ(diamond->getTargetPosition(),
              Vec2(gameSaveFile::kMaxSavedCoordinate, -gameSaveFile::kMaxSavedCoordinate));
    EXPECT_EQ(spBlockBase::_blockList[1]->getNumber(), 1) << "a bomb of number below 1 would be the button's picture";
    EXPECT_NE(spBlockBase::_blockList[1]->getPhysicsBody(), nullptr);
    EXPECT_EQ(spBlockBase::_blockList[2]->getNumber(), 1);
    // The 4 skipped are 7, "x", [1] and null. The 3 brought into range are blocks, not values: the
    // first entry counts once although its numbers and both coordinates were cut.
    EXPECT_TRUE(log.contains("[game] saved blocks: 4 skipped, 3 brought into range"))
        << ::testing::PrintToString(log.lines());

    // No more blocks than a field can hold (each in a cell of its own).
    std::string many = "[";
    // Lays the entries out on a grid of 128 columns, 126 apart, with rows 120 apart. Entry 130,
    // for example, goes to x = 2 * 126 = 252 and y = 200 + 120 = 320. No two are near enough to be
    // skipped as overlapping, so only the limit on the number of blocks can drop the last 20.
    for (int i = 0; i < gameSaveFile::kMaxSavedBlocks + 20; ++i)
        many += std::string(i ? "," : "") + R"({"num":1,"posx":)" + std::to_string(i % 128 * 126) + R"(,"posy":)" +
                std::to_string(200 + i / 128 * 120) + "}";
    openField(putGameFile("many.dat", withBlocks(many + "]")));
    EXPECT_EQ(spBlockBase::_blockList.size(), std::size_t(gameSaveFile::kMaxSavedBlocks));
}

TEST_F(SaveFileTest, BallsAndStackedBlocksStayWithinWhatAFieldCanHold) {
    // A million balls would make one volley last for hours.
    openField(putGameFile("balls.dat", R"({"D":{"BallCount":1000000}})"));
    ASSERT_TRUE(field()->isResumed());
    EXPECT_EQ(int(field()->getGameRecord().ballCnt), GameSettings::kMaxBallCnt);
    openField(putGameFile("balls.dat", R"({"D":{"BallCount":1000}})"));
    EXPECT_EQ(int(field()->getGameRecord().ballCnt), 1000);

    // Blocks stacked on one another (every physics step would test each pair) keep the first
    // of each place; blocks one cell apart all load.
    LogCapture log;
    std::string stacked = "[";
    // All of these stand at x 200, 201 or 202 on one row, so only the first can stay.
    for (int i = 0; i < gameSaveFile::kMaxSavedBlocks; ++i)
        stacked += std::string(i ? "," : "") + R"({"num":1,"posx":)" + std::to_string(200 + i % 3) + R"(,"posy":400})";
    // Numbers 2 and 3 stand one cell to the right (126) and one cell further along y (120) and
    // load. Number 4 is about 86 from the first block and 71 from number 3, too near to both.
    // These entries come after as many as a field may hold, so the limit has to count the blocks
    // kept and not the entries read.
    stacked += R"(,{"num":2,"posx":326,"posy":400},{"num":3,"posx":200,"posy":520},{"num":4,"posx":250,"posy":470}])";
    openField(putGameFile("stacked.dat", withBlocks(stacked)));
    ASSERT_TRUE(field()->isResumed());
    ASSERT_EQ(spBlockBase::_blockList.size(), 3u);
    EXPECT_EQ(spBlockBase::_blockList[0]->getTargetPosition(), Vec2(200, 400));
    EXPECT_EQ(spBlockBase::_blockList[1]->getTargetPosition(), Vec2(326, 400));
    EXPECT_EQ(spBlockBase::_blockList[2]->getTargetPosition(), Vec2(200, 520));
    // All but the first of the stack are skipped, one less than the limit, and number 4 makes up
    // the difference.
    EXPECT_TRUE(log.contains("[game] saved blocks: " + std::to_string(gameSaveFile::kMaxSavedBlocks) + " skipped"))
        << ::testing::PrintToString(log.lines());
}

TEST_F(SaveFileTest, MissingAndOddMembersTakeTheirDefaults) {
    // A number written as text is read, so "6" gives 6 balls, but a fraction is not rounded: 4.5
    // and even 320.0 give step 0. Negative counts, true, objects and arrays in place of a number
    // give 0 as well. The largest unsigned 64-bit value must come through whole, which a detour
    // through a double would not allow.
    struct Case {
        const char* plain;
        std::uint64_t score, step, bombChances;
        int balls;
        std::size_t blocks;
    } cases[] = {
        {R"({"D":{}})", 0, 0, 0, 0, 0},
        {R"({"D":{"TopScore":5,"GameLine":4,"BallCount":3}})", 5, 4, 0, 3, 0},
        {R"({"D":{"TopScore":-5,"GameLine":4.5,"BallCount":"6","BombChanceCnt":true,"blocks":{}}})", 0, 0, 0, 6, 0},
        {R"({"D":{"TopScore":{"a":1},"GameLine":[9],"blocks":"[]"},"E":1})", 0, 0, 0, 0, 0},
        {R"({"D":{"GameLine":320.0,"blocks":[]}})", 0, 0, 0, 0, 0},
        {R"({"D":{"BombChanceCnt":18446744073709551615,"GameLine":3,"blocks":[{"num":2}]}})", 0, 3,
         18446744073709551615ull, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        openField(putGameFile("odd.dat", c.plain));
        // An object under "D" is enough to count as a saved game, even an empty one; the damaged
        // files of the next test lack exactly that or cannot be read.
        ASSERT_TRUE(field()->isResumed());
        EXPECT_EQ(field()->getGameRecord().score, c.score);
        EXPECT_EQ(field()->getGameRecord().step, c.step);
        EXPECT_EQ(field()->getBombs().getBombChances(), c.bombChances);
        EXPECT_EQ(int(field()->getGameRecord().ballCnt), c.balls);
        EXPECT_EQ(spBlockBase::_blockList.size(), c.blocks);
    }
}

TEST_F(SaveFileTest, DamagedFilesStartANewGame) {
    const std::string good = encrypted(kExample);
    // 100000 brackets are opened and none is closed. A reader that calls itself for each level
    // would run out of stack on this, so the depth has to be limited before the missing ends are
    // even noticed.
    std::string deep = R"({"D":{"blocks":)";
    for (int i = 0; i < 100000; ++i)
        deep += '[';
    std::string garbage;
    // Fixed arithmetic instead of random numbers, so the bytes are the same on every run. As 7919
    // is odd, every byte value turns up, zero and line breaks included.
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919 + 13) % 256);
    struct Case {
        const char* what;
        std::string bytes; // the file's content
    } cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"truncated to one block", good.substr(0, 32)},
        {"garbage", garbage},
        {"another key", AESEncrypt(kExample, "some other pass phrase") + "\n"},
        {"not encrypted", kExample + "\n"},
        {"hex of nothing", "zzzz\n"},
        {"no D", encrypted(R"({"E":{"TopScore":1}})")},
        {"D null", encrypted(R"({"D":null})")},
        {"D a number", encrypted(R"({"D":5})")},
        {"D an array", encrypted(R"({"D":[1,2]})")},
        {"not an object", encrypted(R"([{"D":{}}])")},
        {"a bare string", encrypted(R"("D")")},
        {"nested deeper than the limit", encrypted(deep)},
        {"an unclosed object", encrypted(R"({"D":{"TopScore":12,"blocks":[)")},
        {"too large", std::string(gameSaveFile::kMaxSaveFileBytes + 2, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = gm()->getGameDataFullPath("damaged.dat");
        // The bytes go in as they are, not through putGameFile(), since several cases must not be
        // encrypted properly. The cases that should fail only after decryption encrypt their text
        // in the table.
        writeAll(path, c.bytes);
        LogCapture log;
        openField(path);
        EXPECT_FALSE(field()->isResumed());
        // A game resumed with default values would stand at step 0, so this tells a real new game
        // from a half-read one.
        EXPECT_EQ(field()->getGameRecord().step, 2u) << "a new game makes two rows";
        EXPECT_FALSE(spBlockBase::_blockList.empty());
        EXPECT_EQ(field()->getBombs().getBombChances(), 1u) << "a new game starts with one bomb chance";
        EXPECT_TRUE(log.contains("[game] ")) << "one line says why";
    }
    // Not a file at all.
    for (const auto& [path, expected] :
         {std::pair{gm()->getGameDataFullPath("missing.dat"), std::string("[game] no saved game")},
          std::pair{PathManager::getInstance()->getDocumentPath(), std::string("is a folder, not a regular file")}}) {
        // Neither path can be read, but for different reasons, and the log has to name the right
        // one.
        SCOPED_TRACE(path);
        LogCapture log;
        openField(path);
        EXPECT_FALSE(field()->isResumed());
        EXPECT_TRUE(log.contains(expected)) << ::testing::PrintToString(log.lines());
    }
}

TEST_F(SaveFileTest, TurnEndsSaveFromStep3OnAndTheReplacedFileGoesAfterTheSettings) {
    openField("");
    ASSERT_TRUE(runUntil([] { return field()->isAiming(); }, 600));
    EXPECT_EQ(field()->getGameRecord().step, 2u);
    EXPECT_EQ(gm()->getCurGameDataFileName(), "") << "a new game at step 2 has no file yet";
    std::vector<std::string> names;
    for (int turn = 0; turn < 4; ++turn) {
        ASSERT_TRUE(endTurn());
        const std::string name = gm()->getCurGameDataFileName();
        ASSERT_FALSE(name.empty());
        // Turning blocks have turned since.
        EXPECT_EQ(withoutAngles(plainOf(gm()->getCurGameDataFullPath())), withoutAngles(field()->makeSaveGameText()))
            << "turn " << turn;
        if (!names.empty()) {
            EXPECT_NE(name, names.back()) << "a fresh name every turn, also within a second";
        }
        names.push_back(name);
        // Expecting exactly one file checks two things at once: the new one was written and the
        // one before it was deleted. It depends on endTurn() having drained the queue.
        EXPECT_EQ(gameFiles(), std::vector<std::string>{name}) << "the replaced file is gone";
    }
    // The settings on disk name the file.
    gm()->resetSettingsToDefaults();
    // The settings in memory were reset just before, so the name compared below can only have come
    // from the disk.
    privateInfo().load();
    EXPECT_EQ(gm()->getCurGameDataFileName(), names.back());
}

TEST_F(SaveFileTest, GameFilesNothingNamesGoAfterTheNextSavedTurn) {
    openField("");
    ASSERT_TRUE(runUntil([] { return field()->isAiming(); }, 600));
    // What a kill between the game file and the settings file leaves, and files that stay.
    const std::string folder = PathManager::getInstance()->getDocumentPath();
    // Both have the form of a game file name, with and without a number suffix, and no setting
    // refers to them. That combination is what makes a file removable.
    const std::vector<std::string> unnamed = {"20200101000000.dat", "20200101000001_3.dat"};
    // Each stays for a reason of its own: the first because a setting names it, the second as a
    // save point, the third because "x" is not a number, the fourth because it is no time at all,
    // and the last because it has 13 digits instead of 14.
    const std::vector<std::string> kept = {"20200101000002.dat", "p_20200101000003.dat", "20200101000004_x.dat",
                                           "notes.dat", "2020010100000.dat"};
    for (const std::string& n : unnamed)
        writeAll(folder + n, encrypted(kExample));
    for (const std::string& n : kept)
        writeAll(folder + n, encrypted(kExample));
    // Must be set before the turn ends, as the cleanup runs with that save. Only this setting sets
    // the first file apart from the ones that go.
    gm()->setContinueGameDataFileName(kept[0]);
    ASSERT_TRUE(endTurn());
    for (const std::string& n : unnamed)
        EXPECT_FALSE(fs::exists(folder + n)) << n;
    for (const std::string& n : kept)
        EXPECT_TRUE(fs::exists(folder + n)) << n;
    EXPECT_TRUE(fs::exists(gm()->getCurGameDataFullPath()));
}

TEST_F(SaveFileTest, ASavePointFileStaysOnlyWhenTheSlotTakesIt) {
    openField("");
    ASSERT_TRUE(runUntil([] { return field()->isAiming(); }, 600));
    ASSERT_TRUE(endTurn());
    // A turn that ends with no block left counts as perfect, so emptying the field first is
    // enough; no ball has to be shot.
    auto perfectTurn = [this] {
        clearBlocks();
        return endTurn();
    };
    // The first perfect turn of a game with empty slots: a save point.
    ASSERT_TRUE(perfectTurn());
    const std::string kept = gm()->getSavePoint(0).gameDataFileName;
    ASSERT_TRUE(kept.starts_with("p_")) << kept;
    EXPECT_EQ(field()->getGameRecord().gameDataFileName, kept);
    const std::string keptPath = gm()->getGameDataFullPath(kept);
    ASSERT_TRUE(fs::exists(keptPath));
    const std::string keptText = plainOf(keptPath);
    // Shows that the save point was written after the perfect turn had been counted.
    EXPECT_NE(keptText.find(R"("PerfectCnt":1,)"), std::string::npos) << keptText;

    // A moment that qualifies when the turn ends (fewer steps than slot 1's) but not a row
    // later, when its file is written (the same steps, less score and fewer balls).
    savePointData unbeatable;
    unbeatable.score = 1000000000u;
    unbeatable.perfect = 0u;
    unbeatable.ballCnt = 100000;
    unbeatable.step = 1u;
    unbeatable.gameDataFileName = kept;
    gm()->setSavePointForTesting(0, unbeatable);
    gm()->setSavePointForTesting(2, unbeatable);
    savePointData slot1 = unbeatable;
    // The coming perfect turn raises the count by one and so draws level with this slot; the steps
    // then decide. At the turn end the game has one step less than the slot and qualifies. The new
    // row makes the steps equal, and the slot's huge score and ball count win.
    slot1.perfect = field()->getGameRecord().perfect + 1u;
    slot1.step = field()->getGameRecord().step + 1u;
    gm()->setSavePointForTesting(1, slot1);
    clearBlocks();
    const std::uint64_t phases = field()->getAimingPhases();
    // The turn is ended by hand here instead of with endTurn(), because the flag has to be read
    // right after this call, before the new row is made and the moment is weighed again.
    field()->touchReadyWithDelay(0.1f);
    ASSERT_TRUE(field()->isSavePointMade()) << "the moment qualifies at the turn end";
    ASSERT_TRUE(runUntil([phases] { return field()->getAimingPhases() > phases; }, 600));
    EXPECT_FALSE(field()->isSavePointMade());
    std::vector<std::string> savePointFiles;
    for (const auto& e : fs::directory_iterator(PathManager::getInstance()->getDocumentPath()))
        if (e.path().filename().string().starts_with("p_")) savePointFiles.push_back(e.path().filename().string());
    EXPECT_EQ(savePointFiles, std::vector<std::string>{kept}) << "the refused file is deleted again";
    EXPECT_EQ(gm()->getSavePoint(1).gameDataFileName, kept);
    // Slot 1 names this same file, so refusing the new save point must delete only the file just
    // written and not the one the slot refers to.
    EXPECT_EQ(plainOf(keptPath), keptText) << "the kept save point is untouched";
    EXPECT_TRUE(gm()->getCurScene() == SCENE_GAME);
}

// The save file on its own: every counter it is handed comes back, the blocks go into the
// container it is given, and a file it cannot read leaves both as they were.
TEST_F(SaveFileTest, TheSaveFileKeepsEveryCounterItIsHanded) {
    // No play field: the blocks written are the listed ones, wherever they stand.
    ASSERT_TRUE(spBlockBase::_blockList.empty());
    // No container owns this block, so the RefPtr is what keeps it alive until the file has been
    // written.
    RefPtr<spBlockBase> listed(spBlockTriangle::create(Vec2(257, 482.5f), 21, 25, 1, 30));
    gameSaveFile::Fields in;
    // Each counter from here on gets a value of its own, so two members mixed up in the writer or
    // the reader cannot cancel out unnoticed.
    in.record.score = 4321u;
    in.record.perfect = 3u;
    in.record.step = 50u;
    in.record.ballCnt = 17;
    in.bombChances = 2;
    in.rows.blocksMade = 130;
    in.rows.pendingBoxes = 1;
    in.rows.pendingTriangles = 2;
    in.rows.pendingMoreBalls = 3;
    in.rows.pendingDiamonds = 4;
    in.rows.pendingBombs = 5;
    in.rows.bombsMade = 6;
    in.perfectStreak = 7;
    const std::string name = gameSaveFile::saveGameData(in, "");
    ASSERT_TRUE(isCurrentGameName(name)) << name;
    EXPECT_EQ(plainOf(gm()->getGameDataFullPath(name)), gameSaveFile::makeSaveGameText(in));
    listed = nullptr;

    RefPtr<Node> container(Node::create());
    gameSaveFile::Fields out;
    ASSERT_TRUE(gameSaveFile::loadSavedGameData(gm()->getGameDataFullPath(name), out, container.get()));
    EXPECT_EQ(std::uint64_t(out.record.score), 4321u);
    EXPECT_EQ(std::uint64_t(out.record.perfect), 3u);
    EXPECT_EQ(std::uint64_t(out.record.step), 50u);
    EXPECT_EQ(int(out.record.ballCnt), 17);
    EXPECT_EQ(out.bombChances, 2u);
    EXPECT_EQ(out.rows.blocksMade, 130u);
    // Compared as one list, so a mismatch prints all seven values and shows at once which ones
    // were swapped.
    EXPECT_EQ(
        (std::vector<int>{out.rows.pendingBoxes, out.rows.pendingTriangles, out.rows.pendingMoreBalls,
                          out.rows.pendingDiamonds, out.rows.pendingBombs, out.rows.bombsMade, out.perfectStreak}),
        (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(container->getChildrenCount(), 1u);
    auto* triangle = dynamic_cast<spBlockTriangle*>(container->getChildren().front());
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(triangle->getNumber(), 21);
    EXPECT_EQ(triangle->getMaxValue(), 25);
    EXPECT_EQ(triangle->getTargetPosition(), Vec2(257, 482.5f));
    EXPECT_FLOAT_EQ(triangle->getRotation(), 30);

    // This text is encrypted correctly but breaks off inside the JSON, so the failure comes from
    // reading the text and not from the key.
    const std::string damaged = putGameFile("damaged.dat", "{\"D\":");
    // Starts from the loaded values instead of an empty record; with defaults, a reader that
    // cleared the fields before failing could go unnoticed.
    gameSaveFile::Fields untouched = out;
    std::string problem;
    EXPECT_FALSE(gameSaveFile::loadSavedGameData(damaged, untouched, container.get(), &problem));
    EXPECT_NE(problem.find("does not decrypt into a saved game"), std::string::npos) << problem;
    EXPECT_EQ(untouched.rows.blocksMade, 130u);
    EXPECT_EQ(std::uint64_t(untouched.record.score), 4321u);
    // The one child is the triangle from the successful load above: the failed load neither added
    // a block nor emptied the container.
    EXPECT_EQ(container->getChildrenCount(), 1u) << "no block made";
    container->removeAllChildrenWithCleanup(true);
}

} // namespace
