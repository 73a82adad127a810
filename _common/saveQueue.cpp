#include "_common/saveQueue.h"

void saveQueue::submit(qx::AsyncFileWriter::Batch batch, qx::AsyncFileWriter::Done done) {
    qx::AsyncFileWriter::getInstance()->submit(std::move(batch), std::move(done));
}

void saveQueue::drain() {
    qx::AsyncFileWriter* writer = qx::AsyncFileWriter::getInstance();
    // A report may queue more (a save that failed queues the settings it falls back to).
    while (writer->pendingBatches() > 0)
        writer->drain();
}
