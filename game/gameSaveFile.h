#pragma once
// The in-game save file: the play field's counters and every listed block, written at the end
// of every turn from step 3 (and for a save point, "p_"), read when a field is built with a
// path. gameLayer hands over its counters as Fields and takes them back on a load.
//
// File: AESEncrypt(plain text, application pass phrase) in lowercase hex, then "\n", in the
// documents folder (GameManager::getGameDataFullPath). Name: prefix ("" for the current game,
// "p_" for a save point), the local time "YYYYMMDDhhmmss", ".dat"; when that name is taken (a
// file of that name exists, or GameManager names it) "_1", "_2", ... go before ".dat", so a
// file another record names is never overwritten.
//
// The plain text: {"D":{...}} on one line with the members "TopScore", "PerfectCnt",
// "BombChanceCnt", "GameLine", "BlockCount" (64-bit), "MakeBox", "MakeTriangle",
// "MakeNewBall", "MakeDiamond", "MakeBomb", "BallCount", "NewBombNum", "PerfectContinue"
// (32-bit) and "blocks" (writeJsonData), in this order.
// Main thread only.
#include "game/rowGenerator.h"
#include "game/savePointData.h"
#include <cstdint>
#include <rapidjson/fwd.h>
#include <string>

namespace qx {
class Node;
}

class gameSaveFile {
public:
    // What the file keeps of the field besides its blocks.
    struct Fields {
        savePointData record; // step, score, perfect count, ball count (not the file name)
        std::uint64_t bombChances = 0;
        rowGenerator::Counters rows;
        int perfectStreak = 0;
    };

    static constexpr long kMaxSaveFileBytes = 4L << 20;
    static constexpr int kMaxSavedCount = 1000000;
    // Bounds of what a save file can make (a field never holds more than a few dozen blocks
    // with numbers below a hundred; a damaged or forged file must not make more).
    static constexpr int kMaxSavedBlocks = 512;
    static constexpr int kMaxSavedNumber = 1000000;
    static constexpr float kMaxSavedCoordinate = 100000.f; // |x| and |y|
    // Closest two saved blocks may be (centre to centre): a block's shape is at most 100
    // points across, and a real field puts its cells at least 118 points apart.
    static constexpr float kMinSavedBlockSpacing = 100.f;

    // The plain text of fields and the listed blocks (spBlockBase::_blockList).
    static std::string makeSaveGameText(const Fields& fields);
    // A name for a new file with prefix that no file and no record has (see above).
    static std::string newFileName(const std::string& prefix);
    // The file content for fields and the listed blocks; "" when it cannot be encrypted.
    static std::string encodeGameFile(const Fields& fields);
    // Writes the text to a new file through qx::SafeFileWriter now (after what saveQueue still
    // holds) and returns its name. "" when nothing was saved (one error line): no file of that
    // name is left, and every other file is untouched. The turn end queues its files instead
    // (turnEndSave).
    static std::string saveGameData(const Fields& fields, const std::string& prefix);
    // Reads the file at the full path into fields and its blocks into container (after the
    // writes saveQueue still holds); true when a game was restored. False, with fields and container unchanged, for an
    // empty path and (one error line) for a file that is missing, not a regular file (a link included), unreadable,
    // empty, larger than kMaxSaveFileBytes, not decryptable into JSON (wrong key, truncated, garbage, nested past
    // kJsonMaxDepth) or whose "D" is missing, null or not an object. With problem, a file that is present but
    // unreadable is not logged: why goes there ("is empty", ...), to be finished as "'<path>' …"; it stays empty for a
    // missing file. Members are read with JsonUtil's getters and their defaults (0; a missing "BallCount" gives 0
    // balls); the 32-bit counters are kept within 0..kMaxSavedCount, and "BallCount" within
    // 0..GameSettings::kMaxBallCnt. Then the blocks (makeFromJsonData).
    static bool loadSavedGameData(const std::string& path, Fields& fields, qx::Node* container,
                                  std::string* problem = nullptr);
    // Once the settings on disk match GameManager's: deletes every current-game file of the
    // documents folder (a name "YYYYMMDDhhmmss[_n].dat", no "p_") that neither the current
    // game, the continuable game nor a save point names. Replaced files go so, and so do
    // those a kill or a failed settings write left unnamed.
    static void removeUnnamedGameFiles();
    // At start, once the settings are read: a save-point file that is there but cannot be
    // read (as loadSavedGameData tells) stops saving, so that no turn of this run replaces or
    // deletes it before it is mended. A missing one is left to the save-point menu.
    static void checkSavePointFiles();

    // --- the blocks ------------------------------------------------------------------------
    // rapidjson::PrettyWriter<rapidjson::StringBuffer> with its defaults spelt out, so that
    // this header needs only RapidJSON's declarations.
    using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>,
                                               rapidjson::CrtAllocator, 0>;
    // Writes the member "blocks" into the open object of writer: an array with one object per
    // listed block, in list order, members "type", "num", "maxvalue", "RotateDir" (integers),
    // "posx", "posy" (the target position) and "angle" (the node's rotation in degrees, taken
    // within -180..180: the same turn) in this order. The three floating-point members are
    // written in the form of C's "%g" (six significant digits, so 320.0 is 320); a value that
    // is not finite is written as 0.
    static void writeJsonData(JsonWriter& writer);
    // Rebuilds the blocks of the member "blocks" of value and adds them to container at z 100
    // in file order, so _blockList gets the saved order back. Nothing when value is not an
    // object or "blocks" is not an array. Per element (an element that is not an object is
    // skipped): "type" (default 1), "num" (1), "maxvalue" (3), "RotateDir" (0) as 32-bit
    // integers, "posx", "posy", "angle" (0) as numbers; kind 2 box, 3 triangle, 4 more ball
    // (its number is always 1), 5 diamond, 6 bomb, any other kind a circle. Values a field
    // cannot hold are brought into range: the number to 1..kMaxSavedNumber, the max value to
    // at most kMaxSavedNumber, coordinates to +-kMaxSavedCoordinate; the angle is taken within
    // -180..180 degrees (the same turn), one that is not a number as 0. At most
    // kMaxSavedBlocks are made; an entry closer than kMinSavedBlockSpacing to a block already
    // made overlaps it and is skipped. One error line per call when something was skipped or
    // changed. Returns the number of blocks made.
    static int makeFromJsonData(const rapidjson::Value& value, qx::Node* container);
};
