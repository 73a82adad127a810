#pragma once
// The player's data files (the settings file, the game files) are written and removed in
// order on the program's background writer (qx::AsyncFileWriter::getInstance()), so that a
// save costs a frame only the encoding of its bytes. Whatever reads those files drains the
// queue first (infoFile::read, gameSaveFile), and so do going to the background (the phone
// may end the process there) and the end of the run. Main thread.
#include "engine/platform/AsyncFileWriter.h"
#include <string>

namespace saveQueue {

// Queues batch behind everything queued before (qx::AsyncFileWriter::submit).
void submit(qx::AsyncFileWriter::Batch batch, qx::AsyncFileWriter::Done done = {});
// Blocks until everything queued is on disk and reported, also what those reports queue in
// turn. Nothing to wait for costs a lock.
void drain();

} // namespace saveQueue
