#pragma once
// The player's persisted game state: counters, best results, play speed, the interrupted and
// the continuable game, the language setting and the three save-point slots, with their JSON
// form (the value of "D" in privateinfo.dat) and the rules that decide which moments become
// save points and which in-game save files are kept. GameManager is this object (it derives
// from it); the fields hold their defaults until the settings file is read.
//
// Counters and flags are held in tamper-resistant holders: one whose check fails reads as 0
// (false). Main thread only.
//
// Save-point slots, by role (counters compared as single-precision floats):
//   0 best score       (then perfect count higher, or else ball count higher)
//   1 most perfect     (then fewer steps; with equal steps score higher, or else ball count)
//   2 most balls       (then score higher, or else perfect count higher)
#include "_common/pelrikSecureDouble.h"
#include "_common/pelrikSecureType.h"
#include "game/flow/savePointData.h"
#include <array>
#include <cstdint>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <string>
#include <vector>

class GameSettings {
public:
    using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
    static constexpr int kSavePointCount = 3;
    // The background particle budget stays within these bounds when loaded.
    static constexpr int kMinParticleCnt = 10;
    static constexpr int kMaxParticleCnt = 20;
    // Most balls a game may hold, at its start or when loaded: more balls come from one item
    // scheduled every few hundred rows, so no real game comes near it, and every ball of a
    // volley costs a launch interval and its physics.
    static constexpr int kMaxBallCnt = 1000;

    // Every field back to its default (the state of a fresh installation), the skin catalogue
    // too. Touches no file.
    void resetSettingsToDefaults();

    // --- JSON form ----------------------------------------------------------------------
    // Writes the settings as one object at the writer's position (it must expect a value):
    // "InitBallCnt", "Speed", "JewelCnt", "HighScore", "HighBall", "HighPerfect",
    // "curGameDataFileName", "continueGameDataFileName", "FirstHelpClose",
    // "GameContinueMode" (0/1), "lang", "RewardViewCnt", "savePointIdx", "ConGameCenter"
    // (0/1), "MaxParticleCnt", "savepoint" (three objects: "step", "score", "perfect",
    // "ballCnt", "gameDataFileName"), then the skin catalogue's "skinNo" and "skin"
    // (skinManager::writeJsonData), in this order. "lang" is the selected language, or the
    // loaded setting while none was selected (so a save before the start-up hook keeps it).
    void writeJsonData(Writer& writer) const;
    // Replaces the fields by the members of value; a missing or wrong-kind member gives the
    // field's default (the getters of JsonUtil.h read kinds leniently: "12" is 12). Null does
    // nothing; a value that is not an object changes nothing (one error line). On top of the
    // plain read: "MaxParticleCnt" is stored + 2 within 10..20; "lang" goes to the loaded
    // setting only ("" reads as "auto"); "savepoint" fills slots from 0 only when it is an
    // array (at most three elements; otherwise the slots stay); the continue game file is
    // deleted (the continue offer does not survive a restart; the name stays). Values the
    // game cannot run with read as the default: "InitBallCnt" outside 1..kMaxBallCnt, "Speed" outside
    // 1.0..2.0, "savePointIdx" outside -1..2, a file name holding '/' or being "." or ".."
    // (one error line; such a name would reach outside the documents folder). Last, the skin
    // catalogue reads its keys (skinManager::readJsonData).
    void resetLoadedJsonData(const rapidjson::Value* value);

    // --- fields -----------------------------------------------------------------------------
    // Balls at the start of a new game (>= 1, default 1).
    int getInitBallCnt() const { return _initBallCnt; }
    void setInitBallCnt(int count) { _initBallCnt = count; }
    // Play speed factor: 1.0, 1.5 or 2.0 (default 1.0).
    double getPlaySpeed() const { return _playSpeed; }
    void setPlaySpeed(double speed) { _playSpeed = speed; }
    std::uint64_t getJewelCnt() const { return _jewelCnt; }
    void setJewelCnt(std::uint64_t count) { _jewelCnt = count; }
    std::uint64_t getHighScore() const { return _highScore; }
    void setHighScore(std::uint64_t score) { _highScore = score; }
    std::uint64_t getHighBall() const { return _highBall; }
    void setHighBall(std::uint64_t balls) { _highBall = balls; }
    std::uint64_t getHighPerfect() const { return _highPerfect; }
    void setHighPerfect(std::uint64_t perfect) { _highPerfect = perfect; }
    // The first-play help was closed (default false).
    bool isFirstHelpClose() const { return _firstHelpClose; }
    void setFirstHelpClose(bool closed) { _firstHelpClose = closed; }
    // The current game was continued after a game over (default false).
    bool isGameContinueMode() const { return _gameContinueMode; }
    void setGameContinueMode(bool on) { _gameContinueMode = on; }
    // Rewarded videos watched to the end (default 0).
    std::uint64_t getRewardViewCnt() const { return _rewardViewCnt; }
    void setRewardViewCnt(std::uint64_t count) { _rewardViewCnt = count; }
    // Slot of the save point the current game started from, -1 for none (default -1).
    int getSavePointIdx() const { return _savePointIdx; }
    void setSavePointIdx(int slot) { _savePointIdx = slot; }
    // The player signed in to the game service at least once (default false; never cleared).
    bool isConGameCenter() const { return _conGameCenter; }
    void setConGameCenter(bool connected) { _conGameCenter = connected; }
    // Particle budget of the main scene's background (default 20).
    int getMaxParticleCnt() const { return _maxParticleCnt; }
    void setMaxParticleCnt(int n) { _maxParticleCnt = n; }
    // File names (no folder) of the game in progress and of the game that just ended.
    const std::string& getCurGameDataFileName() const { return _curGameDataFileName; }
    void setCurGameDataFileName(const std::string& name) { _curGameDataFileName = name; }
    const std::string& getContinueGameDataFileName() const { return _continueGameDataFileName; }
    void setContinueGameDataFileName(const std::string& name) { _continueGameDataFileName = name; }

    // Language: the selected code ("" until the first selection, then "auto" or a code of
    // GameManager's table), the setting read from "lang" ("auto" by default; applied by the
    // start-up hook), and the resolved code ("en" until the first selection).
    const std::string& getSelectedLanguage() const { return _selectedLanguage; }
    const std::string& getLoadedLanguage() const { return _loadedLanguage; }
    const std::string& getResolvedLanguage() const { return _resolvedLanguage; }

    // --- in-game save files ------------------------------------------------------------------
    // The documents folder (PathManager) followed by name; "" for an empty name and for one
    // that is not a plain file name (holds '/', is "." or ".."; one error line).
    std::string getGameDataFullPath(const std::string& fileName) const;
    std::string getCurGameDataFullPath() const { return getGameDataFullPath(_curGameDataFileName); }
    std::string getContinueGameDataFullPath() const { return getGameDataFullPath(_continueGameDataFileName); }

    // --- save points --------------------------------------------------------------------------
    const savePointData& getSavePoint(int slot) const;
    // Offers the moment of a perfect turn (streak: perfect turns in a row) as a save point.
    // True when it is stored (or, with dryRun, would be); a dry run changes no slot and no
    // file. A game started from slot i (save-point index i) that reaches a streak of 2
    // replaces slot i whatever the values; otherwise the first slot whose role the candidate
    // wins takes it, after removeGameDataFile released that slot's record. A file still named
    // by another slot, by the current game or by the candidate is never deleted.
    bool updateSavePointData(int streak, const savePointData& candidate, bool dryRun);
    // Releases the record of slot (0..2), which the caller overwrites next. The first that
    // applies:
    //  - another slot names the same file: nothing (the file is still in use);
    //  - a later slot is empty: the record moves to the first such slot;
    //  - slot 0: it moves to slot 1 when it wins slot 1's role (more perfect turns, or as many
    //    and a higher score or more balls; the step is not looked at), slot 1's record being
    //    released first; with as many perfect turns and no win it goes on as slot 1's does;
    //    with fewer its file is deleted;
    //  - slot 1: it moves to slot 2 when it wins slot 2's role (more balls, or as many and a
    //    higher score or more perfect turns), slot 2's record being released first; else its
    //    file is deleted;
    //  - slot 2: its file is deleted.
    // slot -1: deletes the file (documents folder + name) unless a slot still names it. A
    // file that the current game names is never deleted; an empty name does nothing;
    // deleting a missing file does nothing.
    void removeGameDataFile(const std::string& fileName, int slot);
    // Copies the slots into out, blanks an entry that names the same file as an earlier one
    // (score, perfect, balls 0, name ""; the step stays) and returns the number of entries
    // with a score and a file name.
    int getSavePointDataCnt(std::array<savePointData, kSavePointCount>& out) const;
    // Tests: puts a record straight into a slot.
    void setSavePointForTesting(int slot, const savePointData& record);
    // The three slots (a save that failed puts back what was there before it).
    const std::array<savePointData, kSavePointCount>& getSavePoints() const { return _savePoints; }
    void setSavePoints(const std::array<savePointData, kSavePointCount>& slots) { _savePoints = slots; }

    // While sink is set, a game file these rules delete is not removed: its full path goes to
    // sink, for a save that removes it behind the settings that stop naming it. Otherwise the
    // file goes at once, after the writes saveQueue still holds. Returns the previous sink.
    std::vector<std::string>* collectRemovals(std::vector<std::string>* sink);

protected:
    GameSettings() = default;
    ~GameSettings() = default;
    void setSelectedLanguage(const std::string& code) { _selectedLanguage = code; }
    void setResolvedLanguage(const std::string& code) { _resolvedLanguage = code; }

private:
    // Deletes the game file unless a slot other than ignoreSlot, the current game or keep
    // still names it.
    void deleteUnusedGameFile(const std::string& fileName, int ignoreSlot, const std::string& keep = {});
    void deleteGameFile(const std::string& fileName);

    pelrikSecureType<std::int32_t> _initBallCnt{1};
    pelrikSecureDouble _playSpeed{1.0};
    pelrikSecureType<std::uint64_t> _jewelCnt, _highScore, _highBall, _highPerfect;
    std::string _curGameDataFileName, _continueGameDataFileName;
    pelrikSecureType<bool> _firstHelpClose, _gameContinueMode;
    std::string _selectedLanguage;
    pelrikSecureType<std::uint64_t> _rewardViewCnt;
    std::array<savePointData, kSavePointCount> _savePoints;
    pelrikSecureType<std::int32_t> _savePointIdx{-1};
    pelrikSecureType<bool> _conGameCenter;
    pelrikSecureType<std::int32_t> _maxParticleCnt{kMaxParticleCnt};
    std::string _loadedLanguage = "auto";
    std::string _resolvedLanguage = "en";
    std::vector<std::string>* _removalSink = nullptr; // not owned
};

// The settings that privateinfo.dat holds: GameManager's (defined in GameManager.cpp; a
// program without GameManager, such as the fuzz target, defines its own).
GameSettings& persistedGameSettings();
