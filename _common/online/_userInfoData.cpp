/*
 * Holds the player's record in members that load() reads from the settings store in one pass and
 * save() writes back whole. Construction creates the game's two records before loading, because
 * load() goes on to load them as well. Choosing a language is part of loading and switches the
 * shared text tables and the language image cache together, with activeLanguage remembering what
 * is in place. Score and nickname updates check the new value first and save at once.
 */
#include "_common/online/_userInfoData.h"
#include "_common/LocalizeManager.h"
#include "_common/PelrikUserDefaultManager.h"
#include "_common/PlatformManager.h"
#include "_common/appCustomizeInfo.h"
#include <cctype>
#include <cmath>

using Store = PelrikUserDefaultManager;

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A stored time that is not a time (an edited store) reads as 0.
double storedTime(const char* key) {
    const double t = Store::getDoubleForKey(key, 0);
    // NaN, infinity, a negative number or one at the upper bound gives 0, which for the charge
    // start means no timed charge.
    return std::isfinite(t) && t >= 0 && t < 253402300800.0 ? t : 0;
}

} // namespace

_userInfoData::_userInfoData() {
    _private = appHooks().makePrivateInfo();
    _public = appHooks().makePublicInfo();
    clear();
    load();
}

_userInfoData::~_userInfoData() = default;

// firstRun and syncedOnce stay as they are, so clearing the player does not bring back the
// first-run step.
void _userInfoData::clear() {
    countryCode.clear();
    maxNoticeId = 0;
    chosenLanguage.clear();
    userId = 0;
    score = 0;
    nickName.clear();
    saveTime = 0;
    chargeStartTime = 0;
}

void _userInfoData::load() {
    firstRun = Store::getBoolForKey("frun", true);
    syncedOnce = Store::getBoolForKey("jcons", false);
    countryCode = Store::getStringForKey("cc", "");
    // Written with the 64-bit setter; a value past 32 bits is not a notice id.
    const std::int32_t nid = Store::getIntegerForKey("max_nid", 0);
    maxNoticeId = nid > 0 ? std::uint32_t(nid) : 0u;
    chosenLanguage = Store::getStringForKey("lang", "");
    if (chosenLanguage.size() > kMaxLanguageLength) chosenLanguage.clear();
    userId = Store::getInt64ForKey("utid", 0);
    score = Store::getInt64ForKey("score", 0);
    nickName = Store::getStringForKey("nick", "");
    saveTime = storedTime("sgmt");
    chargeStartTime = storedTime("hcst");
    Store::flush(); // reading a missing setting stores its default
    if (_private) _private->load();
    if (_public) _public->load();
    selectUserLanguage(chosenLanguage, false);
    appHooks().initAudioResource();
}

bool _userInfoData::save() const {
    bool ok = Store::setBoolForKey("frun", firstRun);
    // The setter stands left of && so that it still runs after an earlier one failed.
    ok = Store::setBoolForKey("jcons", syncedOnce) && ok;
    ok = Store::setStringForKey("cc", countryCode) && ok;
    ok = Store::setInt64ForKey("max_nid", maxNoticeId) && ok;
    ok = Store::setStringForKey("lang", chosenLanguage) && ok;
    ok = Store::setInt64ForKey("utid", userId) && ok;
    ok = Store::setInt64ForKey("score", score) && ok;
    ok = Store::setStringForKey("nick", nickName) && ok;
    ok = Store::setDoubleForKey("sgmt", saveTime) && ok;
    ok = Store::setDoubleForKey("hcst", chargeStartTime) && ok;
    return Store::flush() && ok;
}

void _userInfoData::selectUserLanguage(const std::string& code, bool saveAfter) {
    chosenLanguage = code;
    // A device code such as "DE" is lowered to match "de"; a given code is compared as it stands.
    // chosenLanguage keeps the request even when English becomes active.
    std::string wanted = code.empty() ? lower(PlatformManager::getInstance()->getDeviceLanguageCode()) : code;
    LocalizeManager* texts = LocalizeManager::getInstance();
    int index = -1;
    for (int i = 1; i < LocalizeManager::kLanguageCount && index < 0; ++i)
        if (texts->isEnabledLanguage(PelrikLanguageType(i)) && texts->getLanguageIso(PelrikLanguageType(i)) == wanted)
            index = i;
    if (index < 0) {
        wanted = "en";
        index = 0;
    }
    // Selecting the active language again leaves the caches alone. On the first call
    // activeLanguage is empty, so there is nothing to remove.
    if (wanted != activeLanguage) {
        if (!activeLanguage.empty()) appHooks().removeLangImageCache(activeLanguage);
        activeLanguage = wanted;
        texts->setSelectLanguage(PelrikLanguageType(index));
        appHooks().loadLangImageCache(wanted);
    }
    if (saveAfter) save();
}

bool _userInfoData::updateScore(std::uint64_t newScore) {
    // An equal score passes and is saved again.
    if (newScore < score) return false;
    score = newScore;
    save();
    return true;
}

bool _userInfoData::updateNickName(const std::string& name) {
    if (name == nickName) return true;
    if (!syncedOnce) return false;
    nickName = name;
    save();
    return true;
}
