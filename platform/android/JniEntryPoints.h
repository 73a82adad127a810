#pragma once
// The library's JNI layer: JNI_OnLoad registers the native methods below with
// RegisterNatives and installs JniHostBridge as the library's HostBridge. Every native
// method is static on its Java class and gets (JNIEnv*, jclass) first. Arguments are turned
// into library values on the calling thread; nothing else happens there.
//
// org/quillix/host/PlatformHelper (the platform helper class), handled by HostCallbacks,
// whose functions post the work to the main thread (run at the next frame), except the
// expansion-file path, which is stored at once:
//   nativeSetInternalPath          (Ljava/lang/String;)V
//   nativeSetExternalPath          (Ljava/lang/String;)V
//   nativePerformDeviceOrientation (Z)V
//   nativeChangedNetworkState      ()V
//   nativeApkExpansionFilePath     (Ljava/lang/String;)V
//
// org/quillix/host/QuillixEngine (the engine's entry points), handled by AndroidHost:
//   nativeInit              (Ljava/lang/String;Ljava/lang/String;Z)V  writable folder, resources, silent
//   nativeOnSurfaceCreated  ()V     GL thread
//   nativeOnSurfaceChanged  (II)V   GL thread; width, height in pixels
//   nativeOnDrawFrame       ()Z     GL thread; false once the engine has ended
//   nativeOnTouchBegan      (IFF)V  pointer id, x, y in surface pixels (y down)
//   nativeOnTouchMoved      (IFF)V
//   nativeOnTouchEnded      (IFF)V
//   nativeOnTouchCancelled  (IFF)V
//   nativeOnBackKey         ()V
//   nativeOnPause           ()V
//   nativeOnResume          ()V
//   nativeOnLowMemory       ()V
//
// JNI_OnLoad fails (JNI_ERR, so System.loadLibrary throws) when either class or one of its
// native methods is missing: a host built against another version of this list.
#include <jni.h>

class JniHostBridge;

class JniEntryPoints {
public:
    static constexpr const char* kPlatformHelperClass = "org/quillix/host/PlatformHelper";
    static constexpr const char* kEngineClass = "org/quillix/host/QuillixEngine";

    // The bridge JNI_OnLoad installed; null before (tests name other classes through it).
    static JniHostBridge* bridge();

    JniEntryPoints() = delete;
};
