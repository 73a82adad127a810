/*
 * Holds the remaining price of each skin and the selected skin number, and derives from the prices
 * the cheapest closed one, which isNew compares with the player's jewels. That minimum is a cached
 * value, so the constructor, a payment and a load of prices each write the prices first and call
 * calaMinNeedJewel last. Saving and loading use the same member names, and a selection that is no
 * skin number is replaced while loading.
 */
#include "game/flow/skinManager.h"
#include "_common/JsonUtil.h"
#include "engine/base/Log.h"
#include "game/flow/GameSettings.h"
#include <algorithm>
#include <cstdio>
#include <limits>

skinManager::skinManager() { resetToStart(); }

std::int32_t skinManager::startPrice(int number) {
    if (number < 3 || number >= kSkinCount) return 0;
    // The division drops the remainder: 9, 10 and 11 each give 3, so they share the price 28 + 12
    // = 40.
    return 28 + 4 * (number / 3);
}

void skinManager::resetToStart() {
    _curSkinNo = 0;
    for (int i = 0; i < kSkinCount; ++i)
        _prices[i] = startPrice(i);
    calaMinNeedJewel();
}

std::string skinManager::getSkinImageName(int number) const {
    // The longest int has 11 characters, so "ball", the number and the closing zero take at most
    // 16 bytes.
    char name[24];
    std::snprintf(name, sizeof name, "ball%03d", number < 0 ? getCurSkinNo() : number);
    return name;
}

std::int32_t skinManager::getNeedJewelForOpen(int number) const {
    QX_ASSERT(isSkin(number), "skin number out of range");
    return isSkin(number) ? _prices[number].get() : std::numeric_limits<std::int32_t>::max();
}

bool skinManager::decNeedJewelForOpen(int number, std::int32_t amount) {
    QX_ASSERT(isSkin(number), "skin number out of range");
    if (!isSkin(number)) return false;
    const std::int32_t price = _prices[number];
    if (price < 1) return true;
    // In 64 bits: a price minus a negative amount must not wrap round to an open skin.
    const std::int64_t left = std::int64_t(price) - amount;
    // Paying 40 towards 32 stores -8, an open skin. The upper bound matters for a negative amount,
    // which raises the price.
    _prices[number] = std::int32_t(std::clamp<std::int64_t>(left, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
    calaMinNeedJewel();
    return left < 1;
}

void skinManager::calaMinNeedJewel() {
    // Only prices of 1 or more are closed skins: a negative price (a damaged file) is open and
    // must not make every jewel count look like enough.
    std::int64_t cheapest = kNoClosedSkin;
    for (const auto& price : _prices) {
        const std::int32_t p = price;
        if (p >= 1 && p < cheapest) cheapest = p;
    }
    _minNeedJewel = cheapest;
}

// The cast cannot turn a negative into a huge number: the cached minimum is at least 1.
bool skinManager::isNew() const { return persistedGameSettings().getJewelCnt() >= std::uint64_t(_minNeedJewel); }

void skinManager::writeJsonData(Writer& writer) const {
    writer.Key("skinNo");
    writer.Int(getCurSkinNo());
    writer.Key("skin");
    writer.StartArray();
    for (const auto& price : _prices) {
        writer.StartObject();
        writer.Key("skinJl");
        writer.Int(price.get());
        writer.EndObject();
    }
    writer.EndArray();
}

void skinManager::readJsonData(const rapidjson::Value& object) {
    const std::int32_t selected = getJsonInt32Value(object, "skinNo", 0);
    if (!isSkin(selected)) QX_LOG_ERROR("settings", "settings member \"skinNo\" is not a skin number; skin 0 selected");
    _curSkinNo = isSkin(selected) ? selected : 0;

    // FindMember may only be called on a JSON object.
    if (!object.IsObject()) return;
    const auto skins = object.FindMember("skin");
    if (skins == object.MemberEnd() || !skins->value.IsArray()) return;
    const rapidjson::Value& array = skins->value;
    const rapidjson::SizeType n = std::min<rapidjson::SizeType>(array.Size(), kSkinCount);
    for (rapidjson::SizeType i = 0; i < n; ++i)
        _prices[i] = getJsonInt32Value(array[i], "skinJl", startPrice(int(i)));
    calaMinNeedJewel();
}
