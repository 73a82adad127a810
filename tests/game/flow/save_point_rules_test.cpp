// Which moments of play become save points, which records move between slots, which game
// files are deleted, and how the picker's list is made.
#include "tests/game/flow/SettingsFixture.h"

namespace {

const Rec kEmpty{};

// One row of the updateSavePointData table. Records read {step, score, perfect, balls, file}, so
// {31, 901, 1, 1, "p_new"} reached step 31 with 901 points, one perfect turn and one ball.
struct UpdateCase {
    const char* name;
    Slots before;
    // -1 stands for a new game; 0 to 2 names the slot the game was started from. The index alone
    // makes no continuation: with index 2 and a streak of 1, the record {1, 1, 1, 1} still has to
    // win a slot by its role, and wins none.
    int savePointIdx;
    // At 2 or 3, together with a start slot, the candidate replaces that slot without any
    // comparison: index 0 and streak 3 put {1, 1, 1, 1} over a 900-point record. With index -1
    // even a streak of 5 is judged by the roles.
    int streak;
    Rec candidate;
    // Answer expected from the dry and the real run alike; false goes with unchanged slots and no
    // deleted file.
    bool stored;
    Slots after;                // slots after a real (not dry) run
    std::set<std::string> gone; // game files deleted by a real run
};
// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// UpdateCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.name; }

// A set suits this because two slots may name one file: in ContinuationKeepsAFileAnotherSlotNames,
// p_s0 stands in slots 0 and 2. The empty name of an empty slot is dropped, as it is no file to
// create or look for.
std::set<std::string> namesOf(const Slots& slots, const Rec& extra) {
    std::set<std::string> out{extra.file};
    for (const Rec& r : slots)
        out.insert(r.file);
    out.erase("");
    return out;
}

class SavePointUpdate : public SettingsTest, public ::testing::WithParamInterface<UpdateCase> {};

// Every case runs twice: a dry run must answer the same and touch nothing; the real run must
// leave the expected slots and files.
TEST_P(SavePointUpdate, DryRunAnswersAloneThenTheRealRunStoresAndReleases) {
    const UpdateCase& c = GetParam();
    setSlots(c.before);
    settings.setSavePointIdx(c.savePointIdx);
    // The candidate's own file is made as well, so a deletion of the game just saved would show up
    // below.
    const std::set<std::string> files = namesOf(c.before, c.candidate);
    for (const std::string& f : files)
        makeGameFile(f);

    // The dry run has to come first: the real run changes the slots, and the candidate would then
    // be judged against itself.
    EXPECT_EQ(settings.updateSavePointData(c.streak, c.candidate.data(), true), c.stored) << "dry run";
    EXPECT_EQ(slots(), c.before) << "a dry run changes no slot";
    EXPECT_EQ(existingFiles(files), files) << "a dry run deletes no file";

    EXPECT_EQ(settings.updateSavePointData(c.streak, c.candidate.data(), false), c.stored);
    EXPECT_EQ(slots(), c.after);
    // Comparing whole sets catches a file deleted by mistake as well as one left behind. A record
    // that only moved to another slot must keep its file.
    std::set<std::string> kept = files;
    for (const std::string& f : c.gone)
        kept.erase(f);
    EXPECT_EQ(existingFiles(files), kept);
    EXPECT_EQ(settings.getSavePointIdx(), c.savePointIdx) << "the index is startGame's to set";
}

// Slot roles: 0 best score, 1 most perfect turns (fewer steps), 2 most balls.
const Rec s0{30, 900, 3, 40, "p_s0"};
// Each of the three records leads in its own role and loses the others: s1 has 6 perfect turns
// against 3 and 2, but the lowest score (500) and the fewest balls (30). Pushed out of slot 1 it
// therefore loses slot 2 as well, and its file goes.
const Rec s1{20, 500, 6, 30, "p_s1"};
const Rec s2{40, 700, 2, 80, "p_s2"};
const Slots kFull{s0, s1, s2};

// The slots are tried in order. Slot 0 wants a higher score, or at an equal score more perfect
// turns or more balls. Slot 1 wants more perfect turns, then fewer steps, then at equal steps a
// higher score or more balls. Slot 2 wants more balls, then more perfect turns. Traced for {21,
// 800, 6, 81}: 800 is below 900; 6 equals 6, but 21 steps are more than 20; 81 balls beat 80, so
// slot 2 takes it and p_s2 is deleted.
INSTANTIATE_TEST_SUITE_P(
    Rules, SavePointUpdate,
    ::testing::Values(UpdateCase{"FirstPerfectOfANewInstallationFillsSlot0",
                                 {kEmpty, kEmpty, kEmpty},
                                 -1,
                                 1,
                                 {3, 12, 1, 3, "p_new"},
                                 true,
                                 {Rec{3, 12, 1, 3, "p_new"}, kEmpty, kEmpty},
                                 {}},
                      UpdateCase{"HigherScoreTakesSlot0AndTheOldRecordMovesToEmptySlot1",
                                 {s0, kEmpty, kEmpty},
                                 -1,
                                 1,
                                 {31, 901, 1, 1, "p_new"},
                                 true,
                                 {Rec{31, 901, 1, 1, "p_new"}, s0, kEmpty},
                                 {}},
                      UpdateCase{"EqualScoreMorePerfectTakesSlot0",
                                 {s0, s1, s2},
                                 -1,
                                 1,
                                 {31, 900, 4, 1, "p_new"},
                                 true,
                                 // the old slot-0 record (3 perfect) loses slot 1 (6): its file goes
                                 {Rec{31, 900, 4, 1, "p_new"}, s1, s2},
                                 {"p_s0"}},
                      UpdateCase{"EqualScoreMoreBallsTakesSlot0",
                                 {s0, kEmpty, s2},
                                 -1,
                                 1,
                                 {31, 900, 0, 41, "p_new"},
                                 true,
                                 {Rec{31, 900, 0, 41, "p_new"}, s0, s2},
                                 {}},
                      UpdateCase{"EqualScoreWithoutATieBreakIsNoSlot0",
                                 {s0, kEmpty, kEmpty},
                                 -1,
                                 1,
                                 {31, 900, 3, 40, "p_new"},
                                 true,
                                 {s0, Rec{31, 900, 3, 40, "p_new"}, kEmpty},
                                 {}},
                      UpdateCase{"LowerScoreButMorePerfectTakesSlot1",
                                 kFull,
                                 -1,
                                 1,
                                 {25, 400, 7, 10, "p_new"},
                                 true,
                                 // old slot 1 (30 balls) loses slot 2 (80 balls): deleted
                                 {s0, Rec{25, 400, 7, 10, "p_new"}, s2},
                                 {"p_s1"}},
                      UpdateCase{"EqualPerfectFewerStepsTakesSlot1",
                                 kFull,
                                 -1,
                                 1,
                                 {19, 100, 6, 1, "p_new"},
                                 true,
                                 {s0, Rec{19, 100, 6, 1, "p_new"}, s2},
                                 {"p_s1"}},
                      UpdateCase{"EqualPerfectAndStepsHigherScoreTakesSlot1",
                                 kFull,
                                 -1,
                                 1,
                                 {20, 501, 6, 1, "p_new"},
                                 true,
                                 {s0, Rec{20, 501, 6, 1, "p_new"}, s2},
                                 {"p_s1"}},
                      UpdateCase{"EqualPerfectAndStepsMoreBallsTakesSlot1",
                                 kFull,
                                 -1,
                                 1,
                                 {20, 1, 6, 31, "p_new"},
                                 true,
                                 {s0, Rec{20, 1, 6, 31, "p_new"}, s2},
                                 {"p_s1"}},
                      UpdateCase{"EqualPerfectMoreStepsFallsThroughToSlot2",
                                 kFull,
                                 -1,
                                 1,
                                 {21, 800, 6, 81, "p_new"},
                                 true,
                                 {s0, s1, Rec{21, 800, 6, 81, "p_new"}},
                                 {"p_s2"}},
                      UpdateCase{"MoreBallsTakesSlot2",
                                 kFull,
                                 -1,
                                 1,
                                 {50, 10, 1, 81, "p_new"},
                                 true,
                                 {s0, s1, Rec{50, 10, 1, 81, "p_new"}},
                                 {"p_s2"}},
                      UpdateCase{"EqualBallsHigherPerfectTakesSlot2",
                                 kFull,
                                 -1,
                                 1,
                                 {50, 10, 3, 80, "p_new"},
                                 true,
                                 {s0, s1, Rec{50, 10, 3, 80, "p_new"}},
                                 {"p_s2"}},
                      UpdateCase{"NoSlotWonStoresNothing", kFull, -1, 1, {50, 10, 1, 79, "p_new"}, false, kFull, {}},
                      // 2^24 + 1 and 2^24 are the same single-precision float: no higher score.
                      UpdateCase{"CountersCompareAsFloats",
                                 {Rec{1, 16777216, 1, 1, "p_s0"}, Rec{1, 1, 9, 1, "p_s1"}, s2},
                                 -1,
                                 1,
                                 {2, 16777217, 1, 1, "p_new"},
                                 false,
                                 {Rec{1, 16777216, 1, 1, "p_s0"}, Rec{1, 1, 9, 1, "p_s1"}, s2},
                                 {}},
                      UpdateCase{"ContinuationReplacesTheStartSlotWhateverTheValues",
                                 kFull,
                                 2,
                                 2,
                                 {1, 1, 1, 1, "p_new"},
                                 true,
                                 {s0, s1, Rec{1, 1, 1, 1, "p_new"}},
                                 {"p_s2"}},
                      UpdateCase{"ContinuationOfSlot0",
                                 kFull,
                                 0,
                                 3,
                                 {1, 1, 1, 1, "p_new"},
                                 true,
                                 {Rec{1, 1, 1, 1, "p_new"}, s1, s2},
                                 {"p_s0"}},
                      UpdateCase{"AStreakOfOneFollowsTheRoles", kFull, 2, 1, {1, 1, 1, 1, "p_new"}, false, kFull, {}},
                      UpdateCase{"ANewGameNeverContinues", kFull, -1, 5, {1, 1, 1, 1, "p_new"}, false, kFull, {}},
                      // A file that another slot still names outlives the replaced record.
                      UpdateCase{"ContinuationKeepsAFileAnotherSlotNames",
                                 {s0, s1, Rec{40, 700, 2, 80, "p_s0"}},
                                 2,
                                 2,
                                 {1, 1, 1, 1, "p_new"},
                                 true,
                                 {s0, s1, Rec{1, 1, 1, 1, "p_new"}},
                                 {}},
                      // Two saves within one second share a name: the file is the candidate's and stays.
                      UpdateCase{"ASlotRecordOfTheCandidatesOwnFileIsNotReleased",
                                 {s0, kEmpty, kEmpty},
                                 -1,
                                 1,
                                 {31, 901, 1, 1, "p_s0"},
                                 true,
                                 {Rec{31, 901, 1, 1, "p_s0"}, kEmpty, kEmpty},
                                 {}}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// One row for removeGameDataFile, which gives up a record's file: the record moves to a later slot
// if it finds a place there, otherwise the file is deleted.
struct ReleaseCase {
    const char* name;
    Slots before;
    std::string file;
    // The slot that gives the record up, or -1 for none. That slot does not count as an owner of
    // the file: p_s1 released from slot 1 may be deleted, but with -1 slot 1 still names it and
    // the file stays.
    int slot;
    // The releasing slot keeps its old record, so a move shows as a copy: {s0, empty, s2} becomes
    // {s0, s0, s2}. Overwriting it is left to the caller.
    Slots after;
    std::set<std::string> gone;
};
void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << c.name; }

class SavePointRelease : public SettingsTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(SavePointRelease, MovesTheRecordOrDeletesItsFile) {
    const ReleaseCase& c = GetParam();
    setSlots(c.before);
    // The record made here only carries c.file into namesOf, which brings in a file that no slot
    // names, such as p_other.
    const std::set<std::string> files = namesOf(c.before, Rec{0, 0, 0, 0, c.file});
    for (const std::string& f : files)
        makeGameFile(f);
    settings.removeGameDataFile(c.file, c.slot);
    EXPECT_EQ(slots(), c.after);
    std::set<std::string> kept = files;
    for (const std::string& f : c.gone)
        kept.erase(f);
    EXPECT_EQ(existingFiles(files), kept);
}

const Rec r0{10, 600, 6, 50, "p_r0"}; // a slot-0 record to release

// Steps do not decide these moves, unlike in updateSavePointData: {10, 100, 6, 85} ties the 6
// perfect turns of {20, 500, 6, 90} in half the steps, yet goes on to slot 2, where 85 balls beat
// 80. Fewer perfect turns end the search at slot 1: with 5 against 6 the record is deleted
// although its 99 balls beat 80. A record pushed out of slot 1 is released in turn, so one call
// can move two records and delete the file of a third.
INSTANTIATE_TEST_SUITE_P(
    Rules, SavePointRelease,
    ::testing::Values(
        ReleaseCase{"EmptyNameDoesNothing", {s0, s1, s2}, "", 0, {s0, s1, s2}, {}},
        ReleaseCase{"NoSlotDeletesTheFile", {s0, s1, s2}, "p_other", -1, {s0, s1, s2}, {"p_other"}},
        ReleaseCase{"NoSlotKeepsAFileASlotNames", {s0, s1, s2}, "p_s1", -1, {s0, s1, s2}, {}},
        ReleaseCase{"AFileAnotherSlotNamesStays",
                    {s0, s1, Rec{1, 2, 3, 4, "p_s0"}},
                    "p_s0",
                    0,
                    {s0, s1, Rec{1, 2, 3, 4, "p_s0"}},
                    {}},
        ReleaseCase{"Slot0MovesToEmptySlot1", {s0, kEmpty, s2}, "p_s0", 0, {s0, s0, s2}, {}},
        ReleaseCase{"Slot0MovesToEmptySlot2WhenSlot1IsFull", {s0, s1, kEmpty}, "p_s0", 0, {s0, s1, s0}, {}},
        // r0 has the same perfect count as s1 (6) and a higher score: it takes slot 1; s1 is
        // released as slot 1 (loses slot 2 by balls: deleted).
        ReleaseCase{"Slot0WinsSlot1AndSlot1sRecordIsDeleted", {r0, s1, s2}, "p_r0", 0, {r0, r0, s2}, {"p_s1"}},
        ReleaseCase{"Slot0WinsSlot1AndSlot1sRecordMovesToSlot2",
                    {r0, Rec{20, 500, 5, 90, "p_s1"}, s2},
                    "p_r0",
                    0,
                    {r0, r0, Rec{20, 500, 5, 90, "p_s1"}},
                    {"p_s2"}},
        ReleaseCase{"Slot0WithFewerPerfectIsDeleted",
                    {Rec{10, 600, 5, 99, "p_r0"}, s1, s2},
                    "p_r0",
                    0,
                    {Rec{10, 600, 5, 99, "p_r0"}, s1, s2},
                    {"p_r0"}},
        // Equal perfect count, lower score and balls than slot 1: tried against slot 2.
        ReleaseCase{"Slot0TieWithSlot1GoesOnToSlot2",
                    {Rec{10, 100, 6, 85, "p_r0"}, Rec{20, 500, 6, 90, "p_s1"}, s2},
                    "p_r0",
                    0,
                    {Rec{10, 100, 6, 85, "p_r0"}, Rec{20, 500, 6, 90, "p_s1"}, Rec{10, 100, 6, 85, "p_r0"}},
                    {"p_s2"}},
        ReleaseCase{"Slot0TieLosingSlot2TooIsDeleted",
                    {Rec{10, 100, 6, 30, "p_r0"}, s1, s2},
                    "p_r0",
                    0,
                    {Rec{10, 100, 6, 30, "p_r0"}, s1, s2},
                    {"p_r0"}},
        ReleaseCase{"Slot1MovesToEmptySlot2", {s0, s1, kEmpty}, "p_s1", 1, {s0, s1, s1}, {}},
        ReleaseCase{"Slot1WinsSlot2ByEqualBallsAndMorePerfect",
                    {s0, Rec{20, 1, 6, 80, "p_s1"}, s2},
                    "p_s1",
                    1,
                    {s0, Rec{20, 1, 6, 80, "p_s1"}, Rec{20, 1, 6, 80, "p_s1"}},
                    {"p_s2"}},
        ReleaseCase{"Slot1LosingSlot2IsDeleted", {s0, s1, s2}, "p_s1", 1, {s0, s1, s2}, {"p_s1"}},
        ReleaseCase{"Slot2IsDeleted", {s0, s1, s2}, "p_s2", 2, {s0, s1, s2}, {"p_s2"}}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// When slot 0 is replaced while slot 2 is empty, the old record goes to slot 1 if that is
// empty, otherwise to slot 2 — end to end through updateSavePointData.
TEST_F(SettingsTest, ReplacedSlot0RecordsFillTheLaterSlotsInOrder) {
    // p_1 takes the empty slot 0. p_2 beats it by 200 to 100 and pushes it into the empty slot 1.
    // p_3 then pushes p_2 out, which goes to the empty slot 2, although its higher score at an
    // equal perfect count would beat p_1 in slot 1. An empty slot is taken before a contest is
    // tried.
    for (int i = 1; i <= 3; ++i) {
        // The casts are needed because brace initialisation refuses to narrow a signed int that is
        // not a constant.
        const Rec r{std::uint64_t(i), std::uint64_t(100 * i), 1, 1, "p_" + std::to_string(i)};
        makeGameFile(r.file);
        ASSERT_TRUE(settings.updateSavePointData(1, r.data(), false));
    }
    // 3 has the best score; 2 moved on to slot 1 (empty then), 1 went to slot 2 before that.
    const Slots expected{Rec{3, 300, 1, 1, "p_3"}, Rec{1, 100, 1, 1, "p_1"}, Rec{2, 200, 1, 1, "p_2"}};
    EXPECT_EQ(slots(), expected);
    EXPECT_EQ(existingFiles({"p_1", "p_2", "p_3"}), (std::set<std::string>{"p_1", "p_2", "p_3"}));
}

struct ListCase {
    const char* name;
    Slots slots;
    // What the caller gets back. An entry whose file an earlier slot already names loses its
    // counters and name but keeps its step: {7, 1, 2, 3, "p_s0"} comes back as {7, 0, 0, 0, ""}.
    Slots listed;
    // Entries with both a score and a file name. This is no index limit: in the last case the
    // count is 1 and the usable entry sits at index 2.
    int count;
};
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class SavePointList : public SettingsTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SavePointList, BlanksDuplicatesAndCountsUsableEntries) {
    const ListCase& c = GetParam();
    setSlots(c.slots);
    std::array<savePointData, GameSettings::kSavePointCount> out;
    EXPECT_EQ(settings.getSavePointDataCnt(out), c.count);
    Slots listed;
    // All entries are compared, not just the first c.count, because unusable ones keep their place
    // in the list.
    for (int i = 0; i < GameSettings::kSavePointCount; ++i)
        listed[i] = Rec::of(out[i]);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(slots(), c.slots) << "the slots themselves stay";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SavePointList,
    ::testing::Values(ListCase{"NoSavePoints", {kEmpty, kEmpty, kEmpty}, {kEmpty, kEmpty, kEmpty}, 0},
                      ListCase{"ThreeDistinct", {s0, s1, s2}, {s0, s1, s2}, 3},
                      ListCase{"Slot2NamingSlot0sFileIsBlankedKeepingItsStep",
                               {s0, s1, Rec{7, 1, 2, 3, "p_s0"}},
                               {s0, s1, Rec{7, 0, 0, 0, ""}},
                               2},
                      ListCase{"AllNamingOneFileListOnce",
                               {s0, Rec{5, 5, 5, 5, "p_s0"}, Rec{6, 6, 6, 6, "p_s0"}},
                               {s0, Rec{5, 0, 0, 0, ""}, Rec{6, 0, 0, 0, ""}},
                               1},
                      ListCase{"AScoreWithoutAFileOrAFileWithoutAScoreIsNotUsable",
                               {Rec{1, 0, 2, 3, "p_a"}, Rec{1, 9, 2, 3, ""}, s2},
                               {Rec{1, 0, 2, 3, "p_a"}, Rec{1, 9, 2, 3, ""}, s2},
                               1}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, AFileTheCurrentGameNamesIsNeverDeleted) {
    settings.setCurGameDataFileName("20240101000000.dat");
    makeGameFile("20240101000000.dat");
    // Slot 2 names the file and is about to release it. Without the current game's claim that
    // release would delete it, as in Slot2IsDeleted.
    setSlots({s0, s1, Rec{40, 700, 2, 80, "20240101000000.dat"}});
    settings.removeGameDataFile("20240101000000.dat", 2);
    settings.removeGameDataFile("20240101000000.dat", -1);
    EXPECT_TRUE(gameFileExists("20240101000000.dat"));
}

TEST_F(SettingsTest, GameFilePathsLieInTheDocumentsFolder) {
    const std::string docs = PathManager::getInstance()->getDocumentPath();
    settings.setCurGameDataFileName("20240101120000.dat");
    settings.setContinueGameDataFileName("");
    EXPECT_EQ(settings.getCurGameDataFullPath(), docs + "20240101120000.dat");
    // An empty name gives an empty path rather than the folder itself, so a caller can tell that
    // there is no file.
    EXPECT_EQ(settings.getContinueGameDataFullPath(), "");
    qx::test::LogCapture log;
    // A slash would lead out of the folder or into another one, and "." and ".." are folders
    // themselves. Such names give the same empty path as no name at all.
    for (const char* bad : {"../privateinfo.dat", "/etc/passwd", "a/b.dat", ".", ".."})
        EXPECT_EQ(settings.getGameDataFullPath(bad), "") << bad;
    EXPECT_TRUE(log.contains("plain file name"));
}

} // namespace
