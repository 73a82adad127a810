/*
 * Carries out the library's calls to the Java host as static method calls through JNI. A call
 * passes a chain of checks (thread, signature, environment, pending exception, class, method), and
 * the first that fails ends it with nullopt. Then the arguments become jvalues, the signature's
 * return type selects the JNI function, and the result is converted back. The class cache has no
 * lock: it is filled while the library loads and afterwards relies on the main-thread check in
 * call().
 */
#include "platform/android/JniHostBridge.h"
#include "_common/HostSignature.h"
#include "engine/base/Log.h"
#include "platform/android/AndroidHost.h"
#include "platform/android/Utf16.h"
#include <vector>

namespace {

constexpr const char* kSub = "jni";

// A role left out of this list would keep an empty class name, and classFor would then answer null
// for it. The role's value is also its index in _classes, so it must stay below kRoles.
constexpr HostRole kAllRoles[] = {HostRole::PlatformHelper, HostRole::UnityAdsHandler, HostRole::ChartboostHandler,
                                  HostRole::TapjoyHandler,  HostRole::FacebookHandler, HostRole::SocialHandler};

// Deletes a local reference when the call that made it returns.
template <typename T> class LocalRef {
public:
    LocalRef(JNIEnv* env, T ref) : _env(env), _ref(ref) {}
    ~LocalRef() {
        // DeleteLocalRef is one of the few JNI functions allowed while an exception is pending, so
        // this may run on any exit path.
        if (_ref) _env->DeleteLocalRef(_ref);
    }
    // A copy would delete the same reference twice.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    T get() const { return _ref; }

private:
    JNIEnv* _env;
    T _ref;
};

} // namespace

// Only names are set; finding the classes needs a JNIEnv, so it waits for resolveClasses or the
// first call.
JniHostBridge::JniHostBridge(JavaVM* vm) : _vm(vm) {
    for (HostRole role : kAllRoles)
        _classes[static_cast<std::size_t>(role)].name = defaultClassName(role);
}

const char* JniHostBridge::defaultClassName(HostRole role) {
    switch (role) {
    case HostRole::PlatformHelper:
        return "org/quillix/host/PlatformHelper";
    case HostRole::UnityAdsHandler:
        return "org/quillix/host/UnityAdsHandler";
    case HostRole::ChartboostHandler:
        return "org/quillix/host/ChartboostHandler";
    case HostRole::TapjoyHandler:
        return "org/quillix/host/TapjoyHandler";
    case HostRole::FacebookHandler:
        return "org/quillix/host/FacebookHandler";
    case HostRole::SocialHandler:
        return "org/quillix/host/SocialHandler";
    }
    // Reached only for a value outside the enumerators above; classFor treats the empty name as no
    // class.
    return "";
}

void JniHostBridge::resolveClasses(JNIEnv* env) {
    for (HostRole role : kAllRoles)
        classFor(env, role);
}

void JniHostBridge::setClassName(JNIEnv* env, HostRole role, std::string className) {
    RoleClass& entry = _classes[static_cast<std::size_t>(role)];
    if (entry.global) env->DeleteGlobalRef(entry.global);
    // With the reference cleared, the next classFor looks up the new name instead of returning the
    // old class.
    entry.global = nullptr;
    entry.name = std::move(className);
}

void JniHostBridge::releaseClasses(JNIEnv* env) {
    for (RoleClass& entry : _classes) {
        if (entry.global) env->DeleteGlobalRef(entry.global);
        // Nulling makes a second release harmless.
        entry.global = nullptr;
    }
}

jclass JniHostBridge::classFor(JNIEnv* env, HostRole role) {
    RoleClass& entry = _classes[static_cast<std::size_t>(role)];
    // Returns the cached class, or null for a role without a name.
    if (entry.global || entry.name.empty()) return entry.global;
    LocalRef<jclass> local(env, env->FindClass(entry.name.c_str()));
    if (!local.get()) {
        env->ExceptionClear(); // NoClassDefFoundError: this host has no such class
        return nullptr;
    }
    // FindClass gives a local reference that dies with the current native call; only the global
    // one can be kept for later calls.
    entry.global = static_cast<jclass>(env->NewGlobalRef(local.get()));
    return entry.global;
}

std::optional<HostValue> JniHostBridge::call(HostRole role, const std::string& method, const std::string& signature,
                                             const HostArgs& args) {
    // Comes first, so a call from another thread touches neither the JVM nor the class cache.
    if (!AndroidHost::isMainThread()) {
        QX_LOG_ERROR(kSub, "host call %s%s refused: not on the engine's main thread", method.c_str(),
                     signature.c_str());
        return std::nullopt;
    }
    const std::optional<HostSignature> parsed = HostSignature::parse(signature);
    // A jvalue is an untagged union, so JNI cannot notice a wrong argument type. The check has to
    // happen before any value is stored.
    if (!parsed || !parsed->accepts(args)) {
        QX_LOG_ERROR(kSub, "host call %s%s: the arguments do not match the signature", method.c_str(),
                     signature.c_str());
        return std::nullopt;
    }
    JNIEnv* env = nullptr;
    if (_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        QX_LOG_ERROR(kSub, "host call %s refused: the main thread is not attached to the JVM", method.c_str());
        return std::nullopt;
    }
    if (env->ExceptionCheck()) {
        // Not ours to clear: someone up the stack is handling it. JNI allows no call now.
        QX_LOG_ERROR(kSub, "host call %s refused: a Java exception is pending", method.c_str());
        return std::nullopt;
    }
    jclass cls = classFor(env, role);
    if (!cls) return std::nullopt;
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (!id) {
        env->ExceptionClear(); // NoSuchMethodError
        return std::nullopt;
    }

    // One slot per argument, in signature order.
    std::vector<jvalue> values(args.size());
    std::vector<jstring> strings;
    strings.reserve(args.size());
    // Deletes the strings made so far on each way out, including the early return when a later
    // string cannot be created. Without it they would pile up until control returns to Java.
    struct StringsGuard {
        JNIEnv* env;
        std::vector<jstring>& list;
        ~StringsGuard() {
            for (jstring s : list)
                env->DeleteLocalRef(s);
        }
    } guard{env, strings};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const HostValue& arg = args[i];
        switch (hostTypeOf(arg)) {
        case HostType::Bool:
            values[i].z = std::get<bool>(arg) ? JNI_TRUE : JNI_FALSE;
            break;
        case HostType::Int:
            values[i].i = std::get<int>(arg);
            break;
        case HostType::Float:
            values[i].f = std::get<float>(arg);
            break;
        case HostType::String: {
            jstring s = newString(env, std::get<std::string>(arg));
            if (!s) {
                QX_LOG_ERROR(kSub, "host call %s: no memory for a text argument", method.c_str());
                return std::nullopt;
            }
            strings.push_back(s);
            values[i].l = s;
            break;
        }
        case HostType::Void:
            return std::nullopt; // not a parameter type: parse() rejected it already
        }
    }

    // Stays default-constructed for a void method, so a void call that succeeded still differs
    // from nullopt.
    HostValue result;
    const jvalue* a = values.data();
    // The CallStatic function must agree with the return type in the signature used to find the
    // method, hence one case per type.
    switch (parsed->getReturnType()) {
    case HostType::Void:
        env->CallStaticVoidMethodA(cls, id, a);
        break;
    case HostType::Bool:
        result = env->CallStaticBooleanMethodA(cls, id, a) == JNI_TRUE;
        break;
    case HostType::Int:
        result = static_cast<int>(env->CallStaticIntMethodA(cls, id, a));
        break;
    case HostType::Float:
        result = static_cast<float>(env->CallStaticFloatMethodA(cls, id, a));
        break;
    case HostType::String: {
        LocalRef<jobject> text(env, env->CallStaticObjectMethodA(cls, id, a));
        // Converting the text needs further JNI calls, which are not allowed with an exception
        // pending; the check after the switch deals with it.
        if (env->ExceptionCheck()) break;
        result = toUtf8(env, static_cast<jstring>(text.get()));
        break;
    }
    }
    if (env->ExceptionCheck()) {
        const std::string what = takeException(env);
        QX_LOG_ERROR(kSub, "host method %s%s threw %s; using the fallback", method.c_str(), signature.c_str(),
                     what.c_str());
        return std::nullopt;
    }
    return result;
}

jstring JniHostBridge::newString(JNIEnv* env, std::string_view utf8) {
    const std::u16string text = Utf16::fromUtf8(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // The length is passed explicitly, so a U+0000 inside the text does not cut it short.
    jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    if (!s) env->ExceptionClear(); // OutOfMemoryError
    return s;
}

std::string JniHostBridge::toUtf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    // Length counts UTF-16 units, not characters: an emoji such as U+1F600 takes two.
    // GetStringRegion copies into this buffer, so there is nothing to release afterwards.
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return Utf16::toUtf8(units);
}

std::string JniHostBridge::takeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return {};
    LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    // Must precede the toString() call, because JNI forbids calling methods while an exception is
    // pending. The local reference keeps the throwable usable after the clear.
    env->ExceptionClear();
    std::string what = "an exception";
    LocalRef<jclass> cls(env, env->GetObjectClass(thrown.get()));
    jmethodID toString = env->GetMethodID(cls.get(), "toString", "()Ljava/lang/String;");
    if (!toString) {
        env->ExceptionClear();
        return what;
    }
    LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(thrown.get(), toString)));
    if (env->ExceptionCheck()) {
        env->ExceptionClear(); // toString() itself threw
        return what;
    }
    // A null from toString() keeps the generic text.
    if (text.get()) what = toUtf8(env, text.get());
    return what;
}
