#pragma once
// A message bus: modules notify each other by message number on a channel without knowing
// each other. Channel -1 is the default. Registration, unregistration and sendMessage belong
// to the main thread; postMessage may be called from any thread.
#include "_common/Singleton.h"
#include "engine/base/Value.h"
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

class BroadcastMessageManager : public Singleton<BroadcastMessageManager> {
public:
    using Callback = std::function<void(std::int32_t message, const qx::ValueMap& values)>;
    static constexpr std::int32_t kDefaultChannel = -1;

    // The owner is used for its identity only. A second registration replaces the first.
    void registReceiver(const void* owner, Callback callback);
    void registReceiver(std::int32_t channel, const void* owner, Callback callback);
    // The callback argument is not used; an owner has one callback per channel.
    void unregistReceiver(const void* owner, const Callback& unused);
    void unregistReceiver(std::int32_t channel, const void* owner);

    // Delivers at once. Receivers removed during delivery still get this message.
    void sendMessage(std::int32_t message);
    void sendMessage(std::int32_t message, const qx::ValueMap& values);
    void sendMessage(std::int32_t channel, std::int32_t message, const qx::ValueMap& values);

    // Queues a copy for delivery on the main thread at the next frame. A drain delivers every
    // queued entry to the receivers of the channel it was scheduled for; with no receivers on
    // that channel the entries stay queued.
    void postMessage(std::int32_t message);
    void postMessage(std::int32_t message, const qx::ValueMap& values);
    void postMessage(std::int32_t channel, std::int32_t message, const qx::ValueMap& values);

    std::size_t receiverCount(std::int32_t channel) const;
    std::size_t queuedCount() const;

private:
    friend class Singleton<BroadcastMessageManager>;
    BroadcastMessageManager() = default;
    void drain(std::int32_t channel);

    struct Entry {
        std::int32_t message;
        qx::ValueMap values;
    };
    std::map<std::int32_t, std::map<const void*, Callback>> _receivers;
    std::deque<Entry> _queue;
    mutable std::recursive_mutex _queueMutex;
    const qx::ValueMap _empty{};
};
