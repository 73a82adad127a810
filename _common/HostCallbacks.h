#pragma once
// The native methods of the host's platform helper class: the host calls them from its own
// threads (a JNI export converts jstring/jboolean to std::string/bool and calls the
// function of the same name, see HostBridge.h). Each function is thread-safe: it copies its
// arguments and hands the work to the main thread through the engine's main-thread queue,
// where it runs at the start of the next frame, in arrival order. It touches no manager and
// no game object itself. The one exception stores the expansion file path at once.
//
//   "nativeSetInternalPath"          "(Ljava/lang/String;)V"  PathManager::setInternalPath
//   "nativeSetExternalPath"          "(Ljava/lang/String;)V"  PathManager::setSDCardPath
//   "nativePerformDeviceOrientation" "(Z)V"                   PlatformManager::performDeviceOrientation
//   "nativeChangedNetworkState"      "()V"                    the network-changed callback, when set then
//   "nativeApkExpansionFilePath"     "(Ljava/lang/String;)V"  PlatformManager::setApkExpansionFilePath, at once
//
// The engine must exist (it does once the host has started it).
#include <string>

class HostCallbacks {
public:
    static void nativeSetInternalPath(std::string path);
    static void nativeSetExternalPath(std::string path);
    static void nativePerformDeviceOrientation(bool portrait);
    static void nativeChangedNetworkState();
    static void nativeApkExpansionFilePath(const std::string& path);

    HostCallbacks() = delete;
};
