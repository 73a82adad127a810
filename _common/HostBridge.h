#pragma once
// The one way from the library into the host app. Every call names the host class by its
// role, the static method by name and JNI signature, and passes its arguments; the host
// either runs the method and gives its result or answers "not found", and the caller then
// applies its own fallback (an empty text, false, 0 or the default its operation names).
//
// Contract of call():
//  - main thread only; a call blocks until the host has answered;
//  - args match the signature (HostSignature::accepts), the callers assert it;
//  - the result is nullopt when the host has no such method (or cannot run it), otherwise
//    a value of the signature's result type (std::monostate for "V"). A result of another
//    type is a host fault: callers log it and use their fallback;
//  - nothing is cached between calls: a method that appears or disappears at run time is
//    seen at the next call.
//
// Without a registered bridge, current() is a NullHostBridge: every method is missing, so
// the library runs on its fallbacks (tests, and programs without a host).
//
// How the JNI bridge maps onto this (platform/android/JniHostBridge.h has the details):
//  - role -> Java class: a table of class names per HostRole; FindClass once at start-up
//    (a global reference), since FindClass from native threads sees only the system loader;
//  - method: GetStaticMethodID(class, method, signature) at every call; when it fails,
//    clear the pending NoSuchMethodError and answer nullopt;
//  - arguments: HostSignature::parse(signature) gives the types; bool -> jboolean,
//    int -> jint, float -> jfloat, std::string -> a Java string made from UTF-16 (deleted
//    after the call; JNI's modified UTF-8 would break characters outside the BMP);
//  - result: CallStatic{Void,Boolean,Int,Float,Object}MethodA by the result type; a jstring
//    result is read as UTF-16 into UTF-8 text (a null jstring gives ""); an exception
//    thrown by the method is cleared and answered as nullopt, so the caller falls back;
//  - the other direction, native methods of the host classes, are the static functions of
//    HostCallbacks: the JNI export converts jstring/jboolean to std::string/bool and calls
//    them, nothing else.
#include "_common/HostTypes.h"
#include <memory>
#include <optional>
#include <string>

class HostBridge {
public:
    virtual ~HostBridge() = default;

    virtual std::optional<HostValue> call(HostRole role, const std::string& method, const std::string& signature,
                                          const HostArgs& args) = 0;

    // The registered bridge, or a NullHostBridge when none is. Main thread. The reference is
    // valid until the next setCurrent.
    static HostBridge& current();
    // Registers the host (at start-up, before the first call); null goes back to the
    // NullHostBridge.
    static void setCurrent(std::shared_ptr<HostBridge> bridge);
};
