/*
 * Binds the Java host's static native methods to the engine and sets up the library when the JVM
 * loads it. Small adapter functions convert JNI arguments and pass them on: the helper's to
 * HostCallbacks, the engine's to the AndroidHost singleton. Two tables pair Java names and
 * signatures with those adapters, and registerAll hands each table to the JVM. JNI_OnLoad
 * registers both before it creates the engine, the bridge and the application; JNI_OnUnload gives
 * back the bridge's class references.
 */
#include "platform/android/JniEntryPoints.h"
#include "_common/HostBridge.h"
#include "_common/HostCallbacks.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "platform/android/AndroidHost.h"
#include "platform/android/JniHostBridge.h"
#include <memory>
#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace {

constexpr const char* kSub = "jni";
// Non-owning: the shared pointer passed to HostBridge::setCurrent keeps the bridge alive. Null
// until JNI_OnLoad has passed registration.
JniHostBridge* gBridge = nullptr;

// The desktop JDK's jni.h declares the names without const, the NDK's with it.
template <typename F> JNINativeMethod entry(const char* name, const char* signature, F* function) {
    // The cast drops the function's type, so the compiler cannot compare it with the signature
    // text. Each table row has to match by hand: "(IFF)V" needs jint, jfloat, jfloat after the
    // JNIEnv* and jclass, and a void return.
    return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}

std::string text(JNIEnv* env, jstring value) { return JniHostBridge::toUtf8(env, value); }

// --- PlatformHelper ----------------------------------------------------------------------

void JNICALL setInternalPath(JNIEnv* env, jclass, jstring path) {
    HostCallbacks::nativeSetInternalPath(text(env, path));
}
void JNICALL setExternalPath(JNIEnv* env, jclass, jstring path) {
    HostCallbacks::nativeSetExternalPath(text(env, path));
}
void JNICALL performDeviceOrientation(JNIEnv*, jclass, jboolean portrait) {
    HostCallbacks::nativePerformDeviceOrientation(portrait == JNI_TRUE);
}
void JNICALL changedNetworkState(JNIEnv*, jclass) { HostCallbacks::nativeChangedNetworkState(); }
void JNICALL apkExpansionFilePath(JNIEnv* env, jclass, jstring path) {
    HostCallbacks::nativeApkExpansionFilePath(text(env, path));
}

const JNINativeMethod kPlatformHelperMethods[] = {
    entry("nativeSetInternalPath", "(Ljava/lang/String;)V", setInternalPath),
    entry("nativeSetExternalPath", "(Ljava/lang/String;)V", setExternalPath),
    entry("nativePerformDeviceOrientation", "(Z)V", performDeviceOrientation),
    entry("nativeChangedNetworkState", "()V", changedNetworkState),
    entry("nativeApkExpansionFilePath", "(Ljava/lang/String;)V", apkExpansionFilePath),
};

// --- QuillixEngine -----------------------------------------------------------------------

AndroidHost* host() { return AndroidHost::getInstance(); }

// Both strings are copied out here, because the jstring references are valid only until this
// native call returns.
void JNICALL init(JNIEnv* env, jclass, jstring writable, jstring resources, jboolean silent) {
    host()->configure({text(env, writable), text(env, resources), silent == JNI_TRUE});
}
void JNICALL surfaceCreated(JNIEnv*, jclass) { host()->onSurfaceCreated(); }
void JNICALL surfaceChanged(JNIEnv*, jclass, jint width, jint height) { host()->onSurfaceChanged(width, height); }
// Passes no fixed step, so frames started from Java advance by real time.
jboolean JNICALL drawFrame(JNIEnv*, jclass) { return host()->onDrawFrame() ? JNI_TRUE : JNI_FALSE; }
void JNICALL touchBegan(JNIEnv*, jclass, jint id, jfloat x, jfloat y) { host()->onTouchBegan(id, x, y); }
void JNICALL touchMoved(JNIEnv*, jclass, jint id, jfloat x, jfloat y) { host()->onTouchMoved(id, x, y); }
void JNICALL touchEnded(JNIEnv*, jclass, jint id, jfloat x, jfloat y) { host()->onTouchEnded(id, x, y); }
void JNICALL touchCancelled(JNIEnv*, jclass, jint id, jfloat x, jfloat y) { host()->onTouchCancelled(id, x, y); }
void JNICALL backKey(JNIEnv*, jclass) { host()->onBackKey(); }
void JNICALL pause(JNIEnv*, jclass) { host()->onPause(); }
void JNICALL resume(JNIEnv*, jclass) { host()->onResume(); }
void JNICALL lowMemory(JNIEnv*, jclass) { host()->onLowMemory(); }

const JNINativeMethod kEngineMethods[] = {
    entry("nativeInit", "(Ljava/lang/String;Ljava/lang/String;Z)V", init),
    entry("nativeOnSurfaceCreated", "()V", surfaceCreated),
    entry("nativeOnSurfaceChanged", "(II)V", surfaceChanged),
    entry("nativeOnDrawFrame", "()Z", drawFrame),
    entry("nativeOnTouchBegan", "(IFF)V", touchBegan),
    entry("nativeOnTouchMoved", "(IFF)V", touchMoved),
    entry("nativeOnTouchEnded", "(IFF)V", touchEnded),
    entry("nativeOnTouchCancelled", "(IFF)V", touchCancelled),
    entry("nativeOnBackKey", "()V", backKey),
    entry("nativeOnPause", "()V", pause),
    entry("nativeOnResume", "()V", resume),
    entry("nativeOnLowMemory", "()V", lowMemory),
};

// N is deduced from the table, so a row added there is registered without a count to update.
template <std::size_t N> bool registerAll(JNIEnv* env, const char* className, const JNINativeMethod (&methods)[N]) {
    jclass cls = env->FindClass(className);
    if (!cls) {
        // FindClass leaves an exception pending; it is cleared before anything else uses env, and
        // its text is dropped because the log line already names the class.
        JniHostBridge::takeException(env);
        QX_LOG_ERROR(kSub, "no class %s: its native methods are not registered", className);
        return false;
    }
    const bool ok = env->RegisterNatives(cls, methods, static_cast<jint>(N)) == JNI_OK;
    if (!ok) {
        // Taken before the log and the cleanup, so the reason reaches the log and no exception
        // stays pending on return.
        const std::string what = JniHostBridge::takeException(env);
        QX_LOG_ERROR(kSub, "cannot register the native methods of %s: %s", className, what.c_str());
    }
    env->DeleteLocalRef(cls);
    return ok;
}

} // namespace

JniHostBridge* JniEntryPoints::bridge() { return gBridge; }

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    // GetEnv only looks up the calling thread's environment and attaches nothing; that is enough
    // here, since the JVM calls JNI_OnLoad on an attached thread.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
#ifdef __ANDROID__
    // stderr goes nowhere in an app: the library's log lines go to logcat.
    qx::setLogSink([](qx::LogLevel level, const std::string& subsystem, const std::string& message) {
        // Levels other than Error and Warning are logged as INFO.
        const int priority = level == qx::LogLevel::Error     ? ANDROID_LOG_ERROR
                             : level == qx::LogLevel::Warning ? ANDROID_LOG_WARN
                                                              : ANDROID_LOG_INFO;
        __android_log_print(priority, "quillix", "[%s] %s", subsystem.c_str(), message.c_str());
    });
#endif
    // Runs after the log sink is set, so a failed registration shows up in logcat. The || stops at
    // the first class that fails, and nothing below has been created by then.
    if (!registerAll(env, JniEntryPoints::kPlatformHelperClass, kPlatformHelperMethods) ||
        !registerAll(env, JniEntryPoints::kEngineClass, kEngineMethods))
        return JNI_ERR;
    // The engine exists before any host thread can post to its queue.
    qx::Engine::getInstance();
    // Classes are resolved before setCurrent publishes the bridge, so its users find the cache
    // already filled. The raw pointer is taken before the move, which empties the local shared
    // pointer.
    auto bridge = std::make_shared<JniHostBridge>(vm);
    bridge->resolveClasses(env);
    gBridge = bridge.get();
    HostBridge::setCurrent(std::move(bridge));
    // setApplication is allowed off the main thread only while no entry point has run, which still
    // holds during loading.
    AndroidHost::getInstance()->setApplication(AndroidHost::gameApplication());
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    // gBridge is null when loading failed before the bridge was made. The references must go here
    // because the bridge's destructor does not release them.
    if (gBridge && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) gBridge->releaseClasses(env);
}
