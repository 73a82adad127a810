// The skin catalogue: start prices, the cheapest closed price, paying for a skin, tampered
// holders, and the "skinNo" and "skin" keys inside the settings object and privateinfo.dat.
#include "_common/AESCipher.h"
#include "_common/JsonUtil.h"
#include "game/flow/privateInfo.h"
#include "game/flow/skinManager.h"
#include "tests/game/flow/GameFlowFixture.h"
#include "tests/game/flow/SettingsFixture.h"
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Checks the one shared skinManager through skins(): its prices, selected skin, payments and what
// is written and read back. SkinCatalogue works on a bare settings object, where load() feeds it
// JSON text and written() returns what it writes. SkinWithGame takes the same two keys through the
// encrypted file and compares prices with the jewel count. The manager is a singleton, so tests
// with several rows call resetToStart() before each row, and round trips change or clear its state
// before reading, so that old values cannot pass for loaded ones.
skinManager* skins() { return skinManager::getInstance(); }

std::vector<std::int32_t> prices() {
    std::vector<std::int32_t> out;
    for (int i = 0; i < skinManager::kSkinCount; ++i)
        out.push_back(skins()->getNeedJewelForOpen(i));
    return out;
}

// Overwrites one byte of a holder, as a memory editor would.
template <class Holder> void tamper(Holder& holder) {
    // Works on raw bytes, so the change goes past the holder's own setters. The xor value is not
    // zero, so the first byte is sure to change, and a second call on the same holder would put it
    // back.
    unsigned char raw[sizeof holder];
    std::memcpy(raw, &holder, sizeof raw);
    raw[0] ^= 0x5a;
    std::memcpy(static_cast<void*>(&holder), raw, sizeof raw);
}

// The "skin" array text for the given prices.
std::string skinArray(const std::vector<std::int32_t>& p) {
    // Prices {0, 32} give [{"skinJl":0},{"skinJl":32}], and an empty vector gives []. The comma
    // goes in front of each element but the first.
    std::string text = "[";
    for (std::size_t i = 0; i < p.size(); ++i)
        text += std::string(i ? "," : "") + R"({"skinJl":)" + std::to_string(p[i]) + "}";
    return text + "]";
}

class SkinCatalogue : public SettingsTest {
protected:
    void load(const std::string& text) {
        // A failed ASSERT leaves load() but not the test that called it, so the checks after the
        // call still run, on settings that were not reset.
        ASSERT_TRUE(parseJsonSafely(text, doc)) << text;
        settings.resetLoadedJsonData(&doc);
    }
    // The settings object as written, parsed again.
    std::string written(rapidjson::Document& out) const {
        rapidjson::StringBuffer buffer;
        GameSettings::Writer writer(buffer);
        writer.SetIndent(' ', 0);
        settings.writeJsonData(writer);
        const std::string text = zipJson(buffer, false);
        // EXPECT, because the ASSERT macros need a function returning void. A text that does not
        // parse is reported here and still returned.
        EXPECT_TRUE(parseJsonSafely(text, out)) << text;
        return text;
    }
    // A member, so the parsed tree that load() passes by address lives as long as the test.
    rapidjson::Document doc;
};

TEST_F(SkinCatalogue, AFreshInstallationHasThreeFreeSkinsAndGroupsOfThreeAtOnePrice) {
    // The pairs sit on group borders. From skin 3 on they fit 32 + 4 * (number / 3 - 1) in whole
    // numbers: 41 / 3 is 13, giving 32 + 48 = 80, and 42 starts the next group at 84. The last
    // group, 78 to 80, costs 132.
    const std::pair<int, std::int32_t> cases[] = {{0, 0},   {1, 0},    {2, 0},    {3, 32},   {4, 32},
                                                  {5, 32},  {6, 36},   {8, 36},   {9, 40},   {41, 80},
                                                  {42, 84}, {77, 128}, {78, 132}, {79, 132}, {80, 132}};
    for (const auto& [number, price] : cases) {
        EXPECT_EQ(skinManager::startPrice(number), price) << number;
        EXPECT_EQ(skins()->getNeedJewelForOpen(number), price) << number;
    }
    EXPECT_EQ(skins()->getCurSkinNo(), 0);
    EXPECT_EQ(skins()->getMinNeedJewel(), 32);
    EXPECT_EQ(skins()->getSkinImageName(-1), "ball000") << "negative: the selected skin";
    EXPECT_EQ(skins()->getSkinImageName(7), "ball007");
    skins()->setCurSkinNo(80);
    EXPECT_EQ(skins()->getSkinImageName(-1), "ball080");
}

TEST_F(SkinCatalogue, TheCheapestClosedPriceFollowsWhatIsOpen) {
    struct Case {
        const char* what;
        std::vector<int> opened;
        std::int64_t cheapest;
    };
    // Starts at 3 because skins 0 to 2 cost nothing from the start.
    std::vector<int> all;
    for (int i = 3; i < skinManager::kSkinCount; ++i)
        all.push_back(i);
    // Leaves out skin 80 alone, so the minimum must be its own price, 132.
    std::vector<int> allButLast(all.begin(), all.end() - 1);
    const Case cases[] = {
        {"fresh", {}, 32},
        {"one of the first group", {4}, 32},
        {"the first group", {3, 4, 5}, 36},
        {"a later group, out of order", {40, 3, 4, 5, 7}, 36},
        {"all but the last", allButLast, 132},
        {"all", all, skinManager::kNoClosedSkin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one manager; without the reset, skins opened by an earlier row would
        // still be open here.
        skins()->resetToStart();
        for (int number : c.opened)
            EXPECT_TRUE(skins()->decNeedJewelForOpen(number, skins()->getNeedJewelForOpen(number)));
        // In the out-of-order row skin 7 is open but 6 and 8 still cost 36, so a group counts as
        // closed until its last skin is paid.
        EXPECT_EQ(skins()->getMinNeedJewel(), c.cheapest);
    }
    // The sentinel is 2^56 - 1, beyond any 32-bit price, so it cannot be mistaken for a real one.
    // Case holds the cheapest price in 64 bits for its sake.
    EXPECT_EQ(skinManager::kNoClosedSkin, 72057594037927935);
}

TEST_F(SkinCatalogue, PayingOpensASkinOnlyWithItsWholePrice) {
    // A payment that falls short is not refused outright: it returns false but still counts,
    // leaving 40 - 39 = 1 to pay.
    EXPECT_FALSE(skins()->decNeedJewelForOpen(10, 39)) << "one short of 40";
    EXPECT_EQ(skins()->getNeedJewelForOpen(10), 1);
    // The rest of 1 undercuts the untouched skins at 32, so the minimum has to follow part
    // payments as well as openings.
    EXPECT_EQ(skins()->getMinNeedJewel(), 1) << "recomputed";
    EXPECT_TRUE(skins()->decNeedJewelForOpen(10, 1));
    EXPECT_EQ(skins()->getNeedJewelForOpen(10), 0);
    // With skin 10 open its rest no longer counts, and the minimum goes back to skins 3 to 5.
    EXPECT_EQ(skins()->getMinNeedJewel(), 32);
    // Open skins stay as they are.
    EXPECT_TRUE(skins()->decNeedJewelForOpen(10, 5));
    EXPECT_TRUE(skins()->decNeedJewelForOpen(1, 5));
    EXPECT_EQ(skins()->getNeedJewelForOpen(10), 0);
    EXPECT_EQ(skins()->getNeedJewelForOpen(1), 0);
    // A negative amount raises the price; it never wraps round to open.
    EXPECT_FALSE(skins()->decNeedJewelForOpen(11, -2147483647));
    EXPECT_EQ(skins()->getNeedJewelForOpen(11), 2147483647);
}

TEST_F(SkinCatalogue, ATamperedHolderReadsAsZero) {
    // A number other than 0, so that the 0 read after tampering cannot be the value that was set.
    skins()->setCurSkinNo(44);
    tamper(skins()->selectionHolderForTesting());
    EXPECT_EQ(skins()->getCurSkinNo(), 0);
    EXPECT_EQ(skins()->getSkinImageName(-1), "ball000");

    tamper(skins()->priceHolderForTesting(50));
    EXPECT_EQ(skins()->getNeedJewelForOpen(50), 0) << "a tampered price reads as an open skin";
    // Skins 49 and 50 are in one group at 92, each with its own holder, so damage to one price
    // stays with that skin.
    EXPECT_EQ(skins()->getNeedJewelForOpen(49), 92) << "its neighbours are untouched";
    rapidjson::Document out;
    written(out);
    // The default of -1 tells a missing key from a written 0. A tampered value goes into the
    // settings as the 0 its getter returns.
    EXPECT_EQ(getJsonInt32Value(out, "skinNo", -1), 0);
    EXPECT_EQ(getJsonInt32Value(out["skin"][50], "skinJl", -1), 0);
    // Set again, a holder holds its value again.
    skins()->setCurSkinNo(44);
    EXPECT_EQ(skins()->getCurSkinNo(), 44);
}

TEST_F(SkinCatalogue, BothKeysFollowTheSavePointsAndSurviveAWriteAndARead) {
    skins()->setCurSkinNo(17);
    for (int number : {3, 17, 80})
        skins()->decNeedJewelForOpen(number, skins()->getNeedJewelForOpen(number));
    // Skin 40 costs 80, so this leaves it partly paid at 70. The round trip thus covers open,
    // untouched and partly paid skins.
    skins()->decNeedJewelForOpen(40, 10);
    const std::vector<std::int32_t> before = prices();

    rapidjson::Document out;
    const std::string text = written(out);
    // Right after the save points, and last.
    const std::size_t points = text.find(R"("savepoint")"), selected = text.find(R"("skinNo")"),
                      skinArrayAt = text.find(R"("skin":)");
    ASSERT_NE(selected, std::string::npos);
    ASSERT_NE(skinArrayAt, std::string::npos);
    // A missing "savepoint" would give npos, the largest size_t, and fail this comparison, so it
    // needs no ASSERT of its own.
    EXPECT_LT(points, selected);
    // rfind gives the last "}]" starting at or before "skinNo". It must begin exactly three
    // characters earlier, which leaves room for the comma and nothing else.
    EXPECT_EQ(text.rfind("}]", selected), selected - std::strlen("}],")) << "follows the save-point array";
    EXPECT_LT(selected, skinArrayAt);
    // The first "]" after the key must be the last character but one, so just the closing brace of
    // the object can follow it.
    EXPECT_EQ(text.find("]", skinArrayAt), text.size() - 2) << "the array closes the object";
    ASSERT_TRUE(out["skin"].IsArray());
    ASSERT_EQ(out["skin"].Size(), 81u);
    for (const auto& element : out["skin"].GetArray()) {
        ASSERT_TRUE(element.IsObject());
        EXPECT_EQ(element.MemberCount(), 1u) << "only \"skinJl\"";
        EXPECT_TRUE(element.HasMember("skinJl"));
    }

    // Puts selection and prices back to the start, so the values compared below can come from the
    // parsed text alone.
    skins()->resetToStart();
    settings.resetLoadedJsonData(&out);
    EXPECT_EQ(skins()->getCurSkinNo(), 17);
    EXPECT_EQ(prices(), before);
    EXPECT_EQ(skins()->getNeedJewelForOpen(40), 70);
    EXPECT_EQ(skins()->getMinNeedJewel(), 32) << "recomputed after reading";
}

TEST_F(SkinCatalogue, ReadingTakesWhatIsThereAndKeepsThePricesWithoutAnArray) {
    // Before each read: the start prices with skin 80 partly paid, which only a full array
    // changes.
    auto earlier = [](std::vector<std::pair<int, std::int32_t>> changes = {}) {
        std::vector<std::int32_t> p;
        for (int i = 0; i < 81; ++i)
            p.push_back(skinManager::startPrice(i));
        // Skin 80 starts at 132 and each row pays 100 of it. A row that does not reach element 80
        // must leave this rest of 32 alone.
        p[80] = 32;
        for (const auto& [number, price] : changes)
            p[std::size_t(number)] = price;
        return p;
    };
    const std::vector<std::int32_t> opened(81, 0);
    std::vector<std::int32_t> hundred(100, 0);
    // Lies past the 81 skins, so reading must ignore it.
    hundred[99] = 99;
    std::vector<std::int32_t> negative = opened;
    negative[7] = -40;
    negative[8] = 12;
    struct Case {
        const char* what;
        std::string members;
        int selected;
        std::vector<std::int32_t> expected;
        bool error;
    };
    // The rows differ in what a gap means. Without "skinNo" the selection becomes 0, but without a
    // usable array the prices stay as they were. In the row without skinJl, elements 2 and 3 get 0
    // and 32.
    const Case cases[] = {
        {"all open", R"("skinNo":80,"skin":)" + skinArray(opened), 80, opened, false},
        {"100 elements: the first 81", R"("skinNo":2,"skin":)" + skinArray(hundred), 2, opened, false},
        {"a short array sets only its elements",
         R"("skinNo":1,"skin":[{"skinJl":0},{"skinJl":0},{"skinJl":0},{"skinJl":0},{"skinJl":0}])", 1,
         earlier({{3, 0}, {4, 0}}), false},
        // Elements 2 and 3 lack the key (one is no object): they take their skin's start price.
        {"elements without skinJl", R"("skin":[{"skinJl":5},{"skinJl":-3},{},7])", 0, earlier({{0, 5}, {1, -3}}),
         false},
        {"negative prices are open", R"("skinNo":0,"skin":)" + skinArray(negative), 0, negative, false},
        {"no skin array", R"("skinNo":4)", 4, earlier(), false},
        {"skin not an array", R"("skinNo":4,"skin":{"skinJl":0})", 4, earlier(), false},
        {"no skinNo", R"("skin":[])", 0, earlier(), false},
        {"skinNo past the last skin", R"("skinNo":81)", 0, earlier(), true},
        {"negative skinNo", R"("skinNo":-1)", 0, earlier(), true},
        {"skinNo as text", R"("skinNo":"12")", 12, earlier(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        skins()->resetToStart();
        // No row expects 33, so a selection of 0 shows that reading replaced the old one and did
        // not leave it.
        skins()->setCurSkinNo(33);
        skins()->decNeedJewelForOpen(80, 100);
        // Made anew for each row, so a message from an earlier row cannot satisfy the check below.
        qx::test::LogCapture log;
        load("{" + c.members + "}");
        EXPECT_EQ(skins()->getCurSkinNo(), c.selected);
        EXPECT_EQ(prices(), c.expected);
        // A number outside 0 to 80 is logged and falls back to 0. The text "12" is converted to 12
        // without a message.
        EXPECT_EQ(log.contains("skinNo"), c.error);
    }
    // Negative prices are open skins, never the cheapest closed price.
    skins()->resetToStart();
    load(R"({"skin":)" + skinArray(negative) + "}");
    // Skin 7 at -40 is the smallest number but counts as open, and the rest are 0 apart from skin
    // 8, so 12 is the answer.
    EXPECT_EQ(skins()->getMinNeedJewel(), 12);
}

// The stored file of an earlier run, holding a chosen skin and bought ones, is read and saved
// again with both keys as they were.
class SkinWithGame : public GameFlowTest {};

// Reads in binary mode, so the bytes come back unchanged. A file that cannot be opened gives an
// empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(SkinWithGame, AStoredFileKeepsBothKeysThroughALoadAndASave) {
    std::vector<std::int32_t> stored;
    // Every seventh skin is open, among them 21, the selected one. The mix differs from the start
    // prices, so a load that did nothing would show.
    for (int i = 0; i < 81; ++i)
        stored.push_back(i % 7 == 0 ? 0 : skinManager::startPrice(i));
    stored[12] = 9; // partly paid in an older version
    const std::string skinKeys = R"("skinNo":21,"skin":)" + skinArray(stored);
    const std::string settingsText = R"({"D":{"InitBallCnt":1,"JewelCnt":55,"lang":"auto",)" + skinKeys + "}}";
    ASSERT_TRUE(privateInfo().save()); // the installation's key, as an earlier run left it
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before load() reads it.
    std::ofstream(privateInfo::getFilePath(), std::ios::binary | std::ios::trunc)
        << AESEncryptWithDevice(settingsText) << '\n';

    privateInfo().load();
    EXPECT_EQ(skinManager::getInstance()->getCurSkinNo(), 21);
    EXPECT_EQ(prices(), stored);
    ASSERT_TRUE(gm()->saveAllData());

    rapidjson::Document saved;
    ASSERT_TRUE(parseJsonSafely(AESDecryptWithDevice(readAll(privateInfo::getFilePath())), saved));
    ASSERT_TRUE(saved.IsObject() && saved.HasMember("D"));
    const rapidjson::Value& d = saved["D"];
    EXPECT_EQ(getJsonInt32Value(d, "skinNo", -1), 21);
    ASSERT_TRUE(d.HasMember("skin") && d["skin"].IsArray());
    std::vector<std::int32_t> savedPrices;
    // The default -999 is not among the stored prices, so an element without its key would show up
    // in the comparison.
    for (const auto& element : d["skin"].GetArray())
        savedPrices.push_back(getJsonInt32Value(element, "skinJl", -999));
    EXPECT_EQ(savedPrices, stored);
    EXPECT_EQ(getJsonUint64Value(d, "JewelCnt", 0), 55u);
}

TEST_F(SkinWithGame, ASkinIsNewWhenTheJewelsReachTheCheapestClosedPrice) {
    // 31 and 32 lie on both sides of the cheapest start price: having exactly the price is enough.
    const std::pair<std::uint64_t, bool> cases[] = {{0, false}, {31, false}, {32, true}, {1000, true}};
    for (const auto& [jewels, isNew] : cases) {
        gm()->setJewelCnt(jewels);
        EXPECT_EQ(skins()->isNew(), isNew) << jewels;
    }
    // After the first group is bought the next closed skins cost 36.
    for (int number : {3, 4, 5})
        skins()->decNeedJewelForOpen(number, 32);
    gm()->setJewelCnt(35);
    EXPECT_FALSE(skins()->isNew());
    gm()->setJewelCnt(36);
    EXPECT_TRUE(skins()->isNew());
}

TEST_F(SkinWithGame, WithEverySkinOpenNoJewelCountBelowTheSentinelMakesOneNew) {
    for (int number = 3; number < skinManager::kSkinCount; ++number)
        skins()->decNeedJewelForOpen(number, skins()->getNeedJewelForOpen(number));
    // The last count is one below the sentinel. 4000000000 no longer fits in an int32, so jewels
    // and price have to be compared in 64 bits.
    for (std::uint64_t jewels : {0ull, 132ull, 4000000000ull, 72057594037927934ull}) {
        gm()->setJewelCnt(jewels);
        EXPECT_FALSE(skins()->isNew()) << jewels;
    }
}

} // namespace
