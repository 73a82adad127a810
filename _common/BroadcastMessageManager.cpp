/*
 * Delivers numbered messages to callbacks stored by channel and owner, either at once or through a
 * queue. The shorter overloads fill in the default channel or an empty value map. A post stores
 * its entry under the mutex and schedules drain on the main thread, which hands the entries to
 * sendMessage.
 */
#include "_common/BroadcastMessageManager.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include <vector>

void BroadcastMessageManager::registReceiver(const void* owner, Callback callback) {
    registReceiver(kDefaultChannel, owner, std::move(callback));
}

void BroadcastMessageManager::registReceiver(std::int32_t channel, const void* owner, Callback callback) {
    _receivers[channel][owner] = std::move(callback);
}

void BroadcastMessageManager::unregistReceiver(const void* owner, const Callback&) {
    unregistReceiver(kDefaultChannel, owner);
}

void BroadcastMessageManager::unregistReceiver(std::int32_t channel, const void* owner) {
    auto it = _receivers.find(channel);
    if (it == _receivers.end()) return;
    it->second.erase(owner);
    // Removing an empty channel keeps "channel found" equal to "has a registered owner". drain
    // relies on this: with an empty map left behind it would take the queued entries and deliver
    // them to nobody.
    if (it->second.empty()) _receivers.erase(it);
}

void BroadcastMessageManager::sendMessage(std::int32_t message) { sendMessage(kDefaultChannel, message, _empty); }
void BroadcastMessageManager::sendMessage(std::int32_t message, const qx::ValueMap& values) {
    sendMessage(kDefaultChannel, message, values);
}

void BroadcastMessageManager::sendMessage(std::int32_t channel, std::int32_t message, const qx::ValueMap& values) {
    auto it = _receivers.find(channel);
    if (it == _receivers.end()) return;
    // A copy: callbacks may (un)register receivers while the message is delivered.
    std::vector<Callback> callbacks;
    callbacks.reserve(it->second.size());
    // The map is ordered by owner address, so delivery doesn't follow registration order.
    for (auto& [owner, cb] : it->second)
        callbacks.push_back(cb);
    // Calling an empty std::function would throw, so empty callbacks are skipped.
    for (auto& cb : callbacks)
        if (cb) cb(message, values);
}

void BroadcastMessageManager::postMessage(std::int32_t message) { postMessage(kDefaultChannel, message, _empty); }
void BroadcastMessageManager::postMessage(std::int32_t message, const qx::ValueMap& values) {
    postMessage(kDefaultChannel, message, values);
}

void BroadcastMessageManager::postMessage(std::int32_t channel, std::int32_t message, const qx::ValueMap& values) {
    {
        std::lock_guard<std::recursive_mutex> lock(_queueMutex);
        _queue.push_back(Entry{message, values});
    }
    // The entry is queued before its drain is scheduled, so the drain can find it. If several
    // posts precede the first drain, that one may take them all and later ones find nothing.
    qx::Engine::getInstance()->getMainThreadQueue()->post([this, channel] { drain(channel); });
}

void BroadcastMessageManager::drain(std::int32_t channel) {
    std::deque<Entry> batch;
    {
        std::lock_guard<std::recursive_mutex> lock(_queueMutex);
        if (_receivers.find(channel) == _receivers.end()) return; // entries wait for a later drain
        // Swapping empties the queue in one step, so callbacks run without the lock and anything
        // they post waits for another drain.
        batch.swap(_queue);
    }
    for (const Entry& e : batch)
        sendMessage(channel, e.message, e.values);
}

std::size_t BroadcastMessageManager::receiverCount(std::int32_t channel) const {
    auto it = _receivers.find(channel);
    return it == _receivers.end() ? 0 : it->second.size();
}

std::size_t BroadcastMessageManager::queuedCount() const {
    std::lock_guard<std::recursive_mutex> lock(_queueMutex);
    return _queue.size();
}
