/*
 * Turns calls made on host threads into closures posted to the engine's main-thread queue. The
 * managers are looked up inside the closures, so their getInstance() runs on the main thread as
 * well, not on the caller's.
 */
#include "_common/HostCallbacks.h"
#include "_common/PathManager.h"
#include "_common/PlatformManager.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include <utility>

namespace {

void onMainThread(std::function<void()> work) {
    qx::Engine::getInstance()->getMainThreadQueue()->post(std::move(work));
}

} // namespace

void HostCallbacks::nativeSetInternalPath(std::string path) {
    // The closure owns the moved string, so the text lives until the queue has run it.
    onMainThread([path = std::move(path)] { PathManager::getInstance()->setInternalPath(path); });
}

void HostCallbacks::nativeSetExternalPath(std::string path) {
    onMainThread([path = std::move(path)] { PathManager::getInstance()->setSDCardPath(path); });
}

void HostCallbacks::nativePerformDeviceOrientation(bool portrait) {
    onMainThread([portrait] { PlatformManager::getInstance()->performDeviceOrientation(portrait); });
}

void HostCallbacks::nativeChangedNetworkState() {
    onMainThread([] { PlatformManager::getInstance()->performChangedNetworkState(); });
}

void HostCallbacks::nativeApkExpansionFilePath(const std::string& path) {
    PlatformManager::setApkExpansionFilePath(path);
}
