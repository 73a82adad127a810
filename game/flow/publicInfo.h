#pragma once
// The game's public record "publicinfo.dat" in PathManager's configuration folder: always
// {"D":{}}, in the form of privateInfo.h's file (one line, device-key encrypted hex, "\n").
// Carried by the common library's user record, like privateInfo. No data; constructing one
// does not load the file. Main thread.
#include "_common/online/gameInfoRecord.h"
#include <string>

class publicInfo final : public gameInfoRecord {
public:
    static constexpr const char* kFileName = "publicinfo.dat";

    // Reads the file when it exists; nothing is taken from it. One that is present but
    // unreadable (as privateInfo::load tells) stops saving.
    void load() override;
    // Writes {"D":{}}. False when the file could not be written (one error line; the
    // previous file is then untouched).
    bool save() override;
    // "" gives true; text that is not JSON gives false (one error line); otherwise true, and
    // when the document has "D" and saveAfter, the file is written again.
    bool resetData(const std::string& text, bool saveAfter) override;
    void clear() override {}

    static std::string getFilePath();
};
