#pragma once
// The catalogue of the 81 ball skins: which skin the balls show and what each skin still
// costs to open. Skins 0, 1 and 2 are free; skin i >= 3 starts at 28 + 4 x (i / 3) jewels, so
// each group of three shares a price (3..5 at 32, ..., 78..80 at 132). A remaining price below
// 1 means the skin is open; a skin opens once, by one payment of its full price.
//
// The state is kept in tamper-resistant holders (a holder whose check fails reads as 0, so a
// tampered price reads as an open skin and a tampered selection as skin 0) and is saved inside
// the game's settings object as "skinNo" and "skin" (see writeJsonData). Main thread only.
#include "_common/Singleton.h"
#include "_common/pelrikSecureType.h"
#include <array>
#include <cstdint>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <string>

class skinManager : public Singleton<skinManager> {
public:
    using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
    static constexpr int kSkinCount = 81;
    // The cheapest closed price while every skin is open (2^56 - 1): more than any jewel count
    // a player reaches, so isNew stays false.
    static constexpr std::int64_t kNoClosedSkin = (std::int64_t(1) << 56) - 1;

    // The price skin number starts at (0 for 0..2; 0 outside 0..80).
    static std::int32_t startPrice(int number);

    // Frame name "ball%03d" of number; a negative number names the selected skin.
    std::string getSkinImageName(int number) const;
    // Jewels still needed to open number (below 1: open). Outside 0..80: INT32_MAX (closed
    // and never affordable).
    std::int32_t getNeedJewelForOpen(int number) const;
    // Pays amount towards a closed skin and recomputes the cheapest closed price; true when
    // the skin is open now. An open skin: true, nothing changes. Outside 0..80: false.
    bool decNeedJewelForOpen(int number, std::int32_t amount);
    // Recomputes the cheapest closed price: the smallest price of 1 or more, kNoClosedSkin
    // when there is none.
    void calaMinNeedJewel();
    std::int64_t getMinNeedJewel() const { return _minNeedJewel; }
    // The player's jewels reach the cheapest closed price: some skin can be bought now (the
    // skin buttons and the waiting ball show the new mark).
    bool isNew() const;

    int getCurSkinNo() const { return _curSkinNo; }
    // No range check: callers pass 0..80.
    void setCurSkinNo(int number) { _curSkinNo = number; }

    // Writes "skinNo" (the selected skin) and "skin" (81 objects, skin 0 first, each holding
    // only "skinJl", its remaining price) as members of the object the writer is in.
    void writeJsonData(Writer& writer) const;
    // Reads them back from object: "skinNo" (missing: 0; outside 0..80: 0 with one error line,
    // since no ball could be drawn with it); when "skin" is an array, element i (at most 81;
    // later ones are ignored) gives skin i's "skinJl" (read as every settings number is; a
    // missing one gives the skin's start price), then the cheapest closed price is recomputed. A missing "skin", or one
    // that is not an array, keeps the prices as they are.
    void readJsonData(const rapidjson::Value& object);

    // Every skin at its start price and skin 0 selected (a fresh installation).
    void resetToStart();
    // Tests: the holders themselves, to tamper with their bytes.
    pelrikSecureType<std::int32_t>& priceHolderForTesting(int number) { return _prices[number]; }
    pelrikSecureType<std::int32_t>& selectionHolderForTesting() { return _curSkinNo; }

private:
    friend class Singleton<skinManager>;
    skinManager();
    ~skinManager() override = default;

    static bool isSkin(int number) { return number >= 0 && number < kSkinCount; }

    std::int64_t _minNeedJewel = kNoClosedSkin;
    pelrikSecureType<std::int32_t> _curSkinNo{0};
    std::array<pelrikSecureType<std::int32_t>, kSkinCount> _prices;
};
