/*
 * Keeps the one registered bridge in a function-local static and lends it out by reference, with a
 * null bridge answering while that slot is empty.
 */
#include "_common/HostBridge.h"
#include "_common/NullHostBridge.h"

namespace {

std::shared_ptr<HostBridge>& registered() {
    static std::shared_ptr<HostBridge> bridge;
    return bridge;
}

} // namespace

HostBridge& HostBridge::current() {
    static NullHostBridge none;
    const std::shared_ptr<HostBridge>& bridge = registered();
    return bridge ? *bridge : none;
}

void HostBridge::setCurrent(std::shared_ptr<HostBridge> bridge) { registered() = std::move(bridge); }
