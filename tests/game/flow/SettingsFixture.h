#pragma once
// A GameSettings of its own (no engine) over a fresh writable folder, and plain records for
// tables of save-point states.
#include "_common/PathManager.h"
#include "engine/platform/FileUtils.h"
#include "game/flow/GameSettings.h"
#include "game/flow/skinManager.h"
#include "tests/support/TestSupport.h"
#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>

// One slot as the tables write it: step, score, perfect, balls, file name.
struct Rec {
    std::uint64_t step = 0, score = 0, perfect = 0;
    std::int32_t balls = 0;
    std::string file;

    bool operator==(const Rec&) const = default;
    savePointData data() const {
        savePointData d;
        d.step = step;
        d.score = score;
        d.perfect = perfect;
        d.ballCnt = balls;
        d.gameDataFileName = file;
        return d;
    }
    static Rec of(const savePointData& d) { return {d.step, d.score, d.perfect, d.ballCnt, d.gameDataFileName}; }
};

inline std::ostream& operator<<(std::ostream& out, const Rec& r) {
    return out << "{" << r.step << ", " << r.score << ", " << r.perfect << ", " << r.balls << ", \"" << r.file << "\"}";
}

using Slots = std::array<Rec, GameSettings::kSavePointCount>;

class TestSettings : public GameSettings {
public:
    TestSettings() = default;
    using GameSettings::setSelectedLanguage;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qx::FileUtils::getInstance()->setWritablePath(dataDir.path());
        // The skin catalogue is process-wide; every settings object writes and reads it.
        skinManager::getInstance()->resetToStart();
    }
    void TearDown() override { qx::FileUtils::getInstance()->setWritablePath(""); }

    void setSlots(const Slots& slots) {
        for (int i = 0; i < GameSettings::kSavePointCount; ++i)
            settings.setSavePointForTesting(i, slots[i].data());
    }
    Slots slots() const {
        Slots out;
        for (int i = 0; i < GameSettings::kSavePointCount; ++i)
            out[i] = Rec::of(settings.getSavePoint(i));
        return out;
    }
    // Writes a small game file into the documents folder.
    void makeGameFile(const std::string& name) const {
        std::ofstream(PathManager::getInstance()->getDocumentPath() + name) << "game " << name;
    }
    bool gameFileExists(const std::string& name) const {
        return qx::FileUtils::getInstance()->isFileExist(PathManager::getInstance()->getDocumentPath() + name);
    }
    // The names among candidates whose files exist.
    std::set<std::string> existingFiles(const std::set<std::string>& candidates) const {
        std::set<std::string> out;
        for (const std::string& name : candidates)
            if (!name.empty() && gameFileExists(name)) out.insert(name);
        return out;
    }

    qx::test::TempDir dataDir;
    TestSettings settings;
};
