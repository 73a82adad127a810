// The settings object inside privateinfo.dat: what writeJsonData writes and what
// resetLoadedJsonData takes back, including members that are missing or of the wrong kind.
#include "_common/JsonUtil.h"
#include "tests/game/flow/SettingsFixture.h"
#include <cmath>
#include <functional>

namespace {

// Gives the settings as one line of text, so that tests can compare whole objects as strings. With
// an indent of 0 the writer still breaks lines and puts a blank after each colon; zipJson removes
// both.
std::string jsonOf(const GameSettings& s) {
    rapidjson::StringBuffer buffer;
    GameSettings::Writer writer(buffer);
    writer.SetIndent(' ', 0);
    s.writeJsonData(writer);
    // The writer is complete only once its root value is closed, so an object or array left open
    // by writeJsonData fails here.
    EXPECT_TRUE(writer.IsComplete());
    return zipJson(buffer, false);
}

class SettingsJson : public SettingsTest {
protected:
    // Parses text and hands its root to resetLoadedJsonData.
    void load(const std::string& text) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // the settings as they were.
        ASSERT_TRUE(parseJsonSafely(text, doc)) << text;
        settings.resetLoadedJsonData(&doc);
    }
    // Gives the fields values that differ from their defaults, so that a member forgotten in
    // writing or reading shows up; the continue name alone stays empty. Some values sit at a
    // limit: the jewel count is the largest unsigned 64-bit number, which a signed or
    // floating-point step would damage, and the high score does not fit in 32 bits.
    void fillNonDefaults(TestSettings& s) {
        s.setInitBallCnt(7);
        s.setPlaySpeed(1.5);
        s.setJewelCnt(18446744073709551615ull);
        s.setHighScore(123456789012ull);
        s.setHighBall(321);
        s.setHighPerfect(45);
        s.setCurGameDataFileName("20240102030405.dat");
        s.setContinueGameDataFileName("");
        s.setFirstHelpClose(true);
        s.setGameContinueMode(true);
        s.setSelectedLanguage("ko");
        s.setRewardViewCnt(77);
        s.setSavePointIdx(1);
        s.setConGameCenter(true);
        // Low enough to show the 2 that a load adds: 15 reads back as 17, while 19 or 20 would
        // both end at the cap of 20.
        s.setMaxParticleCnt(15);
        s.setSavePointForTesting(0, Rec{9, 900, 3, 40, "p_20240101000000.dat"}.data());
        s.setSavePointForTesting(1, Rec{8, 500, 6, 30, "p_20240101000001.dat"}.data());
        s.setSavePointForTesting(2, Rec{7, 700, 2, 2147483647, "p_20240101000002.dat"}.data());
    }
    rapidjson::Document doc;
};

TEST_F(SettingsJson, DefaultsAreWrittenAsOneObjectInTheDocumentedOrderAndKinds) {
    // The skin catalogue follows the save points: skin 0 selected, every skin at its start
    // price (0 for skins 0 to 2, then 32, 36, ... 132 for each group of three).
    std::string skins = R"("skinNo":0,"skin":[)";
    // 27 groups of three make 81 skins. Group 1 costs 28 + 4 * 1 = 32 and group 26 costs 28 + 4 *
    // 26 = 132. The comma is left out only where group + k is 0, before the first skin.
    for (int group = 0; group < 27; ++group)
        for (int k = 0; k < 3; ++k)
            skins +=
                std::string(group + k ? "," : "") + R"({"skinJl":)" + std::to_string(group ? 28 + 4 * group : 0) + "}";
    skins += "]";
    // The exact text is compared, so a renamed, moved or added member fails, and so does a change
    // of kind: flags are written as 0 or 1 rather than as booleans, and the speed keeps its
    // decimal point.
    EXPECT_EQ(jsonOf(settings),
              R"({"InitBallCnt":1,"Speed":1.0,"JewelCnt":0,"HighScore":0,"HighBall":0,"HighPerfect":0,)"
              R"("curGameDataFileName":"","continueGameDataFileName":"","FirstHelpClose":0,"GameContinueMode":0,)"
              R"("lang":"auto","RewardViewCnt":0,"savePointIdx":-1,"ConGameCenter":0,"MaxParticleCnt":20,"savepoint":[)"
              R"({"step":0,"score":0,"perfect":0,"ballCnt":0,"gameDataFileName":""},)"
              R"({"step":0,"score":0,"perfect":0,"ballCnt":0,"gameDataFileName":""},)"
              R"({"step":0,"score":0,"perfect":0,"ballCnt":0,"gameDataFileName":""}],)" +
                  skins + "}");
}

TEST_F(SettingsJson, EveryFieldSurvivesAWriteAndARead) {
    // One object writes and another reads, so a value can reach the fixture's settings only
    // through the text.
    TestSettings source;
    fillNonDefaults(source);
    const std::string text = jsonOf(source);
    load(text);
    EXPECT_EQ(settings.getInitBallCnt(), 7);
    EXPECT_EQ(settings.getPlaySpeed(), 1.5);
    EXPECT_EQ(settings.getJewelCnt(), 18446744073709551615ull);
    EXPECT_EQ(settings.getHighScore(), 123456789012ull);
    EXPECT_EQ(settings.getHighBall(), 321u);
    EXPECT_EQ(settings.getHighPerfect(), 45u);
    EXPECT_EQ(settings.getCurGameDataFileName(), "20240102030405.dat");
    EXPECT_EQ(settings.getContinueGameDataFileName(), "");
    EXPECT_TRUE(settings.isFirstHelpClose());
    EXPECT_TRUE(settings.isGameContinueMode());
    EXPECT_EQ(settings.getLoadedLanguage(), "ko") << "read into the loaded setting";
    EXPECT_EQ(settings.getSelectedLanguage(), "") << "applied only by the start-up hook";
    EXPECT_EQ(settings.getRewardViewCnt(), 77u);
    EXPECT_EQ(settings.getSavePointIdx(), 1);
    EXPECT_TRUE(settings.isConGameCenter());
    EXPECT_EQ(settings.getMaxParticleCnt(), 17) << "each load gives 2 back";
    EXPECT_EQ(slots(), (Slots{Rec{9, 900, 3, 40, "p_20240101000000.dat"}, Rec{8, 500, 6, 30, "p_20240101000001.dat"},
                              Rec{7, 700, 2, 2147483647, "p_20240101000002.dat"}}));
    // Written again, the only change is the particle budget.
    settings.setSelectedLanguage("ko");
    settings.setMaxParticleCnt(15);
    EXPECT_EQ(jsonOf(settings), text);
}

TEST_F(SettingsJson, MissingMembersResetTheirFieldsButMissingSlotsStay) {
    fillNonDefaults(settings);
    const Slots before = slots();
    load("{}");
    // The expected result is built from a new object with its defaults, plus the things a load of
    // {} leaves alone: the three slots and the selected language. Comparing the two texts then
    // checks every written field at once. The particle budget agrees too, since its default of 20
    // plus 2 is capped at 20.
    TestSettings fresh;
    fresh.setSavePointForTesting(0, before[0].data());
    fresh.setSavePointForTesting(1, before[1].data());
    fresh.setSavePointForTesting(2, before[2].data());
    fresh.setSelectedLanguage("ko"); // not a persisted field: a load leaves it
    EXPECT_EQ(jsonOf(settings), jsonOf(fresh));
    // Checked apart from the text, because "lang" is written from the selection "ko" and hides the
    // loaded value.
    EXPECT_EQ(settings.getLoadedLanguage(), "auto");
}

TEST_F(SettingsJson, NullOrNoValueChangesNothingAndANonObjectIsRefused) {
    fillNonDefaults(settings);
    const std::string before = jsonOf(settings);
    settings.resetLoadedJsonData(nullptr);
    // A null pointer and a JSON null both count as nothing to load. Treating either as an empty
    // object would reset the fields, for example the ball count from 7 to 1.
    load("null");
    EXPECT_EQ(jsonOf(settings), before);
    // Capturing starts after the two silent cases, so the message found below must come from the
    // array or the number.
    qx::test::LogCapture log;
    load("[1,2,3]");
    load("42");
    EXPECT_EQ(jsonOf(settings), before) << "a wrong-kind document must not wipe the settings";
    EXPECT_TRUE(log.contains("not an object"));
}

// Members of the wrong kind give the default; readable texts are read by their number.
struct KindCase {
    // One row: the text to load, a condition the settings must meet afterwards, and a short label
    // for the failure message.
    const char* json;
    std::function<bool(const GameSettings&)> holds;
    const char* what;
};

TEST_F(SettingsJson, WrongKindMembersGiveTheirDefaults) {
    // Text is read by its leading number, so "77abc" gives 77. Text without one gives 0 and not
    // the default, which is why savePointIdx "x" ends at 0 instead of -1. A fraction is not cut
    // down for a whole-number field: 2.5 balls gives the default 1. A boolean is no number either,
    // so a flag of true reads as off while 7 reads as on.
    const KindCase cases[] = {
        {R"({"InitBallCnt":{"a":1}})", [](const GameSettings& s) { return s.getInitBallCnt() == 1; }, "object"},
        {R"({"InitBallCnt":"12"})", [](const GameSettings& s) { return s.getInitBallCnt() == 12; }, "text number"},
        {R"({"InitBallCnt":2.5})", [](const GameSettings& s) { return s.getInitBallCnt() == 1; }, "fraction"},
        {R"({"JewelCnt":-5})", [](const GameSettings& s) { return s.getJewelCnt() == 0u; }, "negative counter"},
        {R"({"JewelCnt":[5]})", [](const GameSettings& s) { return s.getJewelCnt() == 0u; }, "array"},
        {R"({"HighScore":"77abc"})", [](const GameSettings& s) { return s.getHighScore() == 77u; }, "leading number"},
        {R"({"Speed":null})", [](const GameSettings& s) { return s.getPlaySpeed() == 1.0; }, "null speed"},
        {R"({"Speed":true})", [](const GameSettings& s) { return s.getPlaySpeed() == 1.0; }, "bool speed"},
        {R"({"Speed":"2"})", [](const GameSettings& s) { return s.getPlaySpeed() == 2.0; }, "text speed"},
        {R"({"FirstHelpClose":true})", [](const GameSettings& s) { return !s.isFirstHelpClose(); }, "bool flag"},
        {R"({"FirstHelpClose":7})", [](const GameSettings& s) { return s.isFirstHelpClose(); }, "non-zero flag"},
        {R"({"ConGameCenter":"1"})", [](const GameSettings& s) { return s.isConGameCenter(); }, "text flag"},
        {R"({"curGameDataFileName":{"x":"y"}})",
         [](const GameSettings& s) { return s.getCurGameDataFileName().empty(); }, "object name"},
        {R"({"lang":["ja"]})", [](const GameSettings& s) { return s.getLoadedLanguage() == "auto"; }, "array lang"},
        {R"({"lang":""})", [](const GameSettings& s) { return s.getLoadedLanguage() == "auto"; }, "empty lang"},
        {R"({"savePointIdx":"x"})", [](const GameSettings& s) { return s.getSavePointIdx() == 0; },
         "text without number"},
    };
    for (const KindCase& c : cases) {
        // A new object for each row keeps the values of one case from deciding the next.
        TestSettings fresh;
        rapidjson::Document d;
        ASSERT_TRUE(parseJsonSafely(c.json, d)) << c.json;
        fresh.resetLoadedJsonData(&d);
        EXPECT_TRUE(c.holds(fresh)) << c.what << ": " << c.json;
    }
}

// Values the game cannot run with read as the default.
TEST_F(SettingsJson, ValuesOutsideTheGamesRangeReadAsDefaults) {
    // A value out of range falls back to the default and is not moved to the nearest limit: 1000
    // balls are kept, but 1001 gives 1. The save point index has to fit the three slots, so 2 is
    // kept and 3 gives -1.
    struct Case {
        const char* json;
        std::function<bool(const GameSettings&)> holds;
    } const cases[] = {
        {R"({"InitBallCnt":0})", [](const GameSettings& s) { return s.getInitBallCnt() == 1; }},
        {R"({"InitBallCnt":-3})", [](const GameSettings& s) { return s.getInitBallCnt() == 1; }},
        {R"({"InitBallCnt":40})", [](const GameSettings& s) { return s.getInitBallCnt() == 40; }},
        // So many balls would make one volley last for hours.
        {R"({"InitBallCnt":1000})", [](const GameSettings& s) { return s.getInitBallCnt() == 1000; }},
        {R"({"InitBallCnt":1001})", [](const GameSettings& s) { return s.getInitBallCnt() == 1; }},
        {R"({"InitBallCnt":2147483647})", [](const GameSettings& s) { return s.getInitBallCnt() == 1; }},
        {R"({"Speed":0})", [](const GameSettings& s) { return s.getPlaySpeed() == 1.0; }},
        {R"({"Speed":0.5})", [](const GameSettings& s) { return s.getPlaySpeed() == 1.0; }},
        {R"({"Speed":1e300})", [](const GameSettings& s) { return s.getPlaySpeed() == 1.0; }},
        {R"({"Speed":1.5})", [](const GameSettings& s) { return s.getPlaySpeed() == 1.5; }},
        {R"({"savePointIdx":3})", [](const GameSettings& s) { return s.getSavePointIdx() == -1; }},
        {R"({"savePointIdx":-2})", [](const GameSettings& s) { return s.getSavePointIdx() == -1; }},
        {R"({"savePointIdx":2})", [](const GameSettings& s) { return s.getSavePointIdx() == 2; }},
    };
    for (const Case& c : cases) {
        TestSettings fresh;
        rapidjson::Document d;
        ASSERT_TRUE(parseJsonSafely(c.json, d));
        fresh.resetLoadedJsonData(&d);
        EXPECT_TRUE(c.holds(fresh)) << c.json;
    }
}

TEST_F(SettingsJson, FileNamesThatLeaveTheDocumentsFolderAreDropped) {
    qx::test::LogCapture log;
    // Four ways out of the folder: climbing with "..", an absolute path, a subfolder, and ".." by
    // itself, which holds no slash and would pass a check for slashes alone.
    load(R"({"curGameDataFileName":"../../privateinfo.dat","continueGameDataFileName":"/etc/hosts",)"
         R"("savepoint":[{"score":5,"gameDataFileName":"a/b.dat"},{"score":6,"gameDataFileName":".."}]})");
    EXPECT_EQ(settings.getCurGameDataFileName(), "");
    EXPECT_EQ(settings.getContinueGameDataFileName(), "");
    EXPECT_EQ(settings.getSavePoint(0).gameDataFileName, "");
    EXPECT_EQ(settings.getSavePoint(1).gameDataFileName, "");
    EXPECT_TRUE(log.contains("plain file name"));
}

// The stored number gains 2 and is then held between 10 and 20: 5 becomes 7 and then 10, 15
// becomes 17, 19 becomes 21 and then 20. A missing or wrong-kind member starts from the default
// 20. The largest int must also give 20, so the sum must not wrap around before the limit is
// applied.
TEST_F(SettingsJson, MaxParticleCntIsStoredPlusTwoWithinTenAndTwenty) {
    const std::pair<const char*, int> cases[] = {
        {R"({"MaxParticleCnt":5})", 10},          {R"({"MaxParticleCnt":19})", 20},
        {R"({"MaxParticleCnt":15})", 17},         {R"({})", 20},
        {R"({"MaxParticleCnt":8})", 10},          {R"({"MaxParticleCnt":-2147483648})", 10},
        {R"({"MaxParticleCnt":2147483647})", 20}, {R"({"MaxParticleCnt":"11"})", 13},
        {R"({"MaxParticleCnt":[1]})", 20},
    };
    for (const auto& [json, expected] : cases) {
        TestSettings fresh;
        // Neither 12 nor 12 + 2 is an expected result, so a load that leaves the field alone or
        // builds on its old value fails in every row.
        fresh.setMaxParticleCnt(12);
        rapidjson::Document d;
        ASSERT_TRUE(parseJsonSafely(json, d));
        fresh.resetLoadedJsonData(&d);
        EXPECT_EQ(fresh.getMaxParticleCnt(), expected) << json;
    }
}

TEST_F(SettingsJson, SavePointArrayFillsSlotsFromZeroAndOnlyWhenItIsAnArray) {
    const Rec a{1, 10, 1, 1, "p_a"}, b{2, 20, 2, 2, "p_b"}, c{3, 30, 3, 3, "p_c"};
    // Elements go to slots by position, and slots past the end of the array keep their content.
    // Within an element a missing or unreadable member becomes 0 or empty instead of keeping the
    // old value. In the row with five elements, the bare 5 empties slot 1, and the last two
    // elements have no slot and are ignored. In the last row the step "12" reads as 12, while -4,
    // 1.5 and "x" each give 0.
    struct Case {
        const char* json;
        Slots expected;
    } const cases[] = {
        {R"({"savepoint":{"step":9}})", {a, b, c}},
        {R"({"savepoint":"none"})", {a, b, c}},
        {R"({})", {a, b, c}},
        {R"({"savepoint":[]})", {a, b, c}},
        {R"({"savepoint":[{"step":4,"score":40,"perfect":4,"ballCnt":4,"gameDataFileName":"p_d"}]})",
         {Rec{4, 40, 4, 4, "p_d"}, b, c}},
        {R"({"savepoint":[{"score":7},5,{"ballCnt":-1,"gameDataFileName":"p_e"},{"score":9},{"score":10}]})",
         {Rec{0, 7, 0, 0, ""}, Rec{}, Rec{0, 0, 0, -1, "p_e"}}},
        {R"({"savepoint":[{"step":"12","score":-4,"perfect":1.5,"ballCnt":"x"}]})", {Rec{12, 0, 0, 0, ""}, b, c}},
    };
    for (const Case& cs : cases) {
        // All rows share one settings object, so the slots are filled again before each load;
        // otherwise changes from one row would show up as kept content in the next.
        setSlots({a, b, c});
        load(cs.json);
        EXPECT_EQ(slots(), cs.expected) << cs.json;
    }
}

TEST_F(SettingsJson, LoadingDeletesTheContinueGameFileButKeepsItsName) {
    // Both files must exist before the loads, or a missing file would prove no deletion and a kept
    // one could not be found.
    makeGameFile("20240101000000.dat");
    makeGameFile("p_keep.dat");
    load(R"({"continueGameDataFileName":"20240101000000.dat"})");
    EXPECT_FALSE(gameFileExists("20240101000000.dat"));
    EXPECT_EQ(settings.getContinueGameDataFileName(), "20240101000000.dat");
    // A file that a save point or the current game still names is kept.
    load(R"({"continueGameDataFileName":"p_keep.dat","savepoint":[{"score":3,"gameDataFileName":"p_keep.dat"}]})");
    EXPECT_TRUE(gameFileExists("p_keep.dat"));
    // A load without "savepoint" leaves the slots alone, so slot 0 would still name p_keep.dat.
    // Emptying the slots makes the current game's name the one thing that protects the file in the
    // next load.
    setSlots(Slots{});
    load(R"({"continueGameDataFileName":"p_keep.dat","curGameDataFileName":"p_keep.dat"})");
    EXPECT_TRUE(gameFileExists("p_keep.dat"));
}

TEST_F(SettingsJson, LangIsWrittenFromTheSelectionOrElseTheLoadedSetting) {
    // A load fills only the loaded setting. With nothing selected yet, writing falls back to it,
    // so saving this early does not lose the player's language.
    load(R"({"lang":"ja"})");
    EXPECT_NE(jsonOf(settings).find(R"("lang":"ja")"), std::string::npos) << "a save before the selection keeps it";
    settings.setSelectedLanguage("de");
    EXPECT_NE(jsonOf(settings).find(R"("lang":"de")"), std::string::npos);
    // Selecting a language changes what is written next, not what was read: the two values stay
    // separate.
    EXPECT_EQ(settings.getLoadedLanguage(), "ja");
}

// The file's one-line form (zipJson) turns every ": " of the text into ":"; texts holding one
// must still come back as they were.
TEST_F(SettingsJson, TextsSurviveTheOneLineForm) {
    TestSettings source;
    source.setCurGameDataFileName("a: b.dat");
    // Two blanks after the first colon, a backslash before the second and quotes around the third
    // try the pair beside characters that JSON has to escape. A plain replacement inside the text
    // would lose a blank, turning "a: b.dat" into "a:b.dat".
    source.setContinueGameDataFileName("c:  \\: \"q\": .dat");
    source.setSelectedLanguage("x: y");
    source.setSavePointForTesting(1, Rec{1, 2, 3, 4, "p_: .dat"}.data());
    const std::string text = jsonOf(source);
    EXPECT_EQ(text.find(": "), std::string::npos) << "nothing for zipJson to change: " << text;
    // Reading the text back is what shows that no name lost a blank on the way, whichever way the
    // pair was written.
    load(text);
    EXPECT_EQ(settings.getCurGameDataFileName(), "a: b.dat");
    EXPECT_EQ(settings.getContinueGameDataFileName(), "c:  \\: \"q\": .dat");
    EXPECT_EQ(settings.getLoadedLanguage(), "x: y");
    EXPECT_EQ(settings.getSavePoint(1).gameDataFileName, "p_: .dat");
}

TEST_F(SettingsJson, ANonFiniteSpeedIsWrittenAsTheDefault) {
    // JSON has no form for NaN, and RapidJSON's writer by default refuses it and puts out nothing,
    // which would leave the name "Speed" without a value and the text unreadable. The comma in the
    // text searched for below shows that the number is whole and that another member follows.
    settings.setPlaySpeed(std::nan(""));
    const std::string text = jsonOf(settings);
    EXPECT_NE(text.find(R"("Speed":1.0,)"), std::string::npos) << text;
}

} // namespace
