#include "engine/core/MainThreadQueue.h"

namespace qx {

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(_mutex);
    _pending.push_back(std::move(task));
}

std::size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        batch.swap(_pending);
    }
    // Tasks run without the lock, so they may post again (that work waits for the next frame).
    for (auto& task : batch)
        task();
    return batch.size();
}

std::size_t MainThreadQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _pending.size();
}

void MainThreadQueue::clear() {
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(_mutex);
    dropped.swap(_pending);
}

} // namespace qx
