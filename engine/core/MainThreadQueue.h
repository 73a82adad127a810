#pragma once
// Hands work from any thread to the main thread. Work posted before a frame starts
// runs at the start of that frame, in posting order; work posted while the queue is
// being drained runs in the next frame.
#include <functional>
#include <mutex>
#include <vector>

namespace qx {

class MainThreadQueue {
public:
    // Thread-safe.
    void post(std::function<void()> task);
    // Main thread only: runs what was posted before the call. Returns how many ran.
    std::size_t drain();
    std::size_t pendingCount() const;
    // Drops everything pending without running it (engine shutdown).
    void clear();

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _pending;
};

} // namespace qx
