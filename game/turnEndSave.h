#pragma once
// The save of a turn end as one batch on saveQueue, so that the frame waits for no disk: the
// new current game file, a save point's "p_" file, the settings that name them, then the
// removal of the game files they replace and of those nothing names any more. The bytes are
// encoded when the batch is made, so what is written is the state of that turn end, and
// GameManager names the new files at once. Every file is replaced atomically and durably, in
// this order, and a step runs only once every step before it is on disk: a stop at any moment
// leaves settings on disk that name complete files.
//
// A file that cannot be written skips the rest of its batch. Its report (main thread) says
// the failure once per cause, gives the names back to the files the disk still has (unless a
// later turn end has replaced them), drops a save point whose file was not written, and
// queues the settings with those names in place of the skipped ones.
//
// Deletions the settings rules make while a turnEndSave is alive wait in it, for the batch.
// Main thread.
#include "engine/platform/AsyncFileWriter.h"
#include "game/flow/GameSettings.h"
#include "game/gameSaveFile.h"
#include "game/savePointData.h"
#include <array>
#include <string>
#include <vector>

class turnEndSave {
public:
    turnEndSave();
    ~turnEndSave();
    turnEndSave(const turnEndSave&) = delete;
    turnEndSave& operator=(const turnEndSave&) = delete;

    // A new current game file holding fields, named in GameManager at once. Nothing while
    // saving is stopped; nothing but one error line when the file cannot be encoded (the
    // current file and name stay).
    void addGameFile(const gameSaveFile::Fields& fields);
    // Offers the moment (record, without a file name) as a save point
    // (GameManager::updateSavePointData(streak, record, false)); when a slot takes it, its
    // "p_" file holding fields is written after the game file, and its name is returned. ""
    // when no slot takes it, or nothing can be saved.
    std::string addSavePoint(const gameSaveFile::Fields& fields, int streak, savePointData record);
    // Queues the files added, the settings, then the removals. False when nothing was queued
    // (saving is stopped, or the settings cannot be encoded). Once only.
    bool submit();

private:
    enum class Kind { Game, SavePoint };
    struct File {
        Kind kind;
        std::string name, path;
        std::string previous; // Game: the name it replaces
    };
    struct Context;
    static void onReport(const Context& context, const qx::AsyncFileWriter::Report& report);
    void stopCollecting();

    qx::AsyncFileWriter::Batch _batch;
    std::vector<File> _files;
    std::vector<std::string> _removals;
    std::vector<std::string>* _previousSink = nullptr;
    bool _collecting = false;
    bool _hasSavePoint = false;
    std::array<savePointData, GameSettings::kSavePointCount> _slotsBefore, _slotsAfter;
};
