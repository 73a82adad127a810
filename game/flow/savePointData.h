#pragma once
// One moment of a game: the play field's running record and the content of a save-point slot
// (GameSettings). The four counters are held in tamper-resistant holders (a holder whose check
// fails reads as 0). A record is empty when its score is 0 and its file name is empty.
#include "_common/pelrikSecureType.h"
#include <cstdint>
#include <string>

struct savePointData {
    pelrikSecureType<std::uint64_t> step;    // turn number of the moment (rows made so far)
    pelrikSecureType<std::uint64_t> score;   // score at that moment
    pelrikSecureType<std::uint64_t> perfect; // perfect turns (every block cleared) so far
    pelrikSecureType<std::int32_t> ballCnt;  // balls at that moment
    std::string gameDataFileName;            // the in-game save file of that moment, no folder

    bool isEmpty() const { return score == 0u && gameDataFileName.empty(); }
};
