#pragma once
// The user record: identity, score, language and timers of the player as the common server
// knows them, in the encrypted settings store (PelrikUserDefaultManager) under "frun",
// "jcons", "cc", "max_nid", "lang", "utid", "score", "nick", "sgmt" and "hcst". It carries the
// game's two records (its settings file and its public record, from appCustomizeInfo's
// makePrivateInfo / makePublicInfo) and loads them with itself, once per run. Main thread.
#include "_common/online/gameInfoRecord.h"
#include "_common/pelrikSecureDouble.h"
#include "_common/pelrikSecureType.h"
#include <cstdint>
#include <memory>
#include <string>

class _userInfoData {
public:
    // Limits of what is taken from the server.
    static constexpr std::size_t kMaxCountryCodeLength = 8;
    static constexpr std::size_t kMaxNickNameLength = 64;
    static constexpr std::size_t kMaxLanguageLength = 8;

    // Builds the record with its defaults, clears it and loads it (with the game's records).
    _userInfoData();
    ~_userInfoData();

    // Reads every key (defaults when missing), then selectUserLanguage(chosen, false), then
    // appCustomizeInfo's initAudioResource.
    void load();
    // Writes every key and flushes the store. False when the store refused.
    bool save() const;
    // Empties country code, highest notice id, language, user id, score, nickname and times.
    void clear();

    // The chosen language becomes code; the first enabled language (1..15) with that ISO
    // code (the device's language for an empty code) becomes active, English otherwise.
    void selectUserLanguage(const std::string& code, bool saveAfter);
    // A lower score changes nothing (false); otherwise stored and saved (true).
    bool updateScore(std::uint64_t score);
    // An equal name: true. Before the first synchronisation: false. Otherwise stored, saved.
    bool updateNickName(const std::string& name);
    void receiveGameCenterInfo(const std::string&, const std::string&) {}
    void syncSvrPublic() {}
    void syncSvrPrivate() {}

    // The game's records (null when the game gives none).
    gameInfoRecord* privateRecord() const { return _private.get(); }
    gameInfoRecord* publicRecord() const { return _public.get(); }

    pelrikSecureType<bool> firstRun{true};
    pelrikSecureType<bool> syncedOnce{false};
    std::string countryCode;
    pelrikSecureType<std::uint32_t> maxNoticeId{0};
    std::string chosenLanguage;
    pelrikSecureType<std::uint64_t> userId{0};
    pelrikSecureType<std::uint64_t> score{0};
    std::string nickName;
    pelrikSecureDouble saveTime{0};
    pelrikSecureDouble chargeStartTime{0}; // 0: no timed charge running
    bool syncedThisRun = false;            // not stored
    std::string activeLanguage;            // not stored

private:
    std::unique_ptr<gameInfoRecord> _private, _public;
};
