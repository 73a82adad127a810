#pragma once
// The library's calls into the host (HostBridge) on JNI: each call is a static method of
// the Java class that plays the call's role, looked up by name and signature at every call.
//
// Classes: one per HostRole (defaultClassName; setClassName for another package). Each is
// resolved once by resolveClasses on the thread that loads the library (JNI_OnLoad, where
// FindClass sees the app's class loader) and kept as a global reference, the one thing held
// between calls; a role whose class was not found then is looked for again at each call.
// Method ids are never kept: a method is looked up anew at every call.
//
// A call answers "not found" (nullopt), after which the caller uses its fallback, when:
//  - it is made on a thread other than the engine's main thread (AndroidHost::isMainThread),
//    or before the main thread is known: refused with one log line, nothing reaches Java;
//  - the role's class or the method with that signature does not exist (no log: hosts
//    leave out what they do not offer);
//  - the signature is not one HostSignature reads or the arguments do not match it (logged);
//  - the method throws: the exception is cleared, never left pending, and logged on one
//    line with its toString().
// Texts go to Java as UTF-16 (NewString) and come back through GetStringRegion (see
// Utf16.h), never as modified UTF-8; a null string coming back is "". Every local
// reference a call makes is deleted before it returns.
#include "_common/HostBridge.h"
#include <array>
#include <jni.h>
#include <string>
#include <string_view>

class JniHostBridge : public HostBridge {
public:
    explicit JniHostBridge(JavaVM* vm);
    // Global references are not released here (the JVM may be gone): see releaseClasses.
    ~JniHostBridge() override = default;

    // "org/quillix/host/PlatformHelper", ... (see the README's list).
    static const char* defaultClassName(HostRole role);
    // FindClass of every role not resolved yet; a missing class is no error.
    void resolveClasses(JNIEnv* env);
    // Main thread, or before the bridge is registered. The role's class is looked up again.
    void setClassName(JNIEnv* env, HostRole role, std::string className);
    // Drops the global references (JNI_OnUnload).
    void releaseClasses(JNIEnv* env);

    std::optional<HostValue> call(HostRole role, const std::string& method, const std::string& signature,
                                  const HostArgs& args) override;

    // A new local Java string of the text (UTF-8 in, UTF-16 across); null, with the
    // exception cleared, when the JVM has no memory for it.
    static jstring newString(JNIEnv* env, std::string_view utf8);
    // The UTF-8 text of a Java string; "" for null.
    static std::string toUtf8(JNIEnv* env, jstring text);
    // Clears a pending exception and gives its toString() ("" when none was pending).
    static std::string takeException(JNIEnv* env);

private:
    static constexpr std::size_t kRoles = 6;
    struct RoleClass {
        std::string name;
        jclass global = nullptr;
    };
    // The role's class (global), resolving it when needed; null when it does not exist.
    jclass classFor(JNIEnv* env, HostRole role);

    JavaVM* _vm;
    std::array<RoleClass, kRoles> _classes;
};
