// The library's JNI layer in a real JVM (started here with -Xcheck:jni): every call into the
// host and every native method, driven through Java classes that stand in for the app.
// Any JVM warning fails the test that caused it.
#include <gtest/gtest.h>

#ifdef QX_NO_JDK
// With QX_NO_JDK defined this is the single test in the file. It skips instead of passing, so the
// results show that no JNI code was run.
TEST(AndroidJni, NeedsAJdk) {
    GTEST_SKIP() << "no JDK was found when this build was configured (javac, jni.h and libjvm): install "
                    "openjdk-17-jdk-headless (or set JAVA_HOME) and configure again to run the JNI tests";
}
#else

#include "_common/HostBridge.h"
#include "_common/PathManager.h"
#include "_common/PlatformManager.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/core/View.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "platform/android/AndroidHost.h"
#include "platform/android/JniEntryPoints.h"
#include "platform/android/JniHostBridge.h"
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <jni.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// --- the JVM, once per process ------------------------------------------------------------

std::mutex gJvmOutputMutex;
// Guarded by gJvmOutputMutex. It only ever grows, so a length taken earlier stays a valid start
// for reading what came later.
std::string gJvmOutput;

// Installed through the "vfprintf" option below, and may be called on whichever thread the JVM
// prints from. The stream is ignored and the text goes both to stderr and to gJvmOutput. A message
// over 4095 bytes is cut in both, while the return value is still its full length, as vfprintf
// callers expect.
jint JNICALL captureJvmOutput(FILE* stream, const char* format, va_list args) {
    char buffer[4096];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::fputs(buffer, stderr);
    std::lock_guard<std::mutex> lock(gJvmOutputMutex);
    gJvmOutput += buffer;
    return n;
}

// Returns a copy made under the lock, so a test can search it while JVM threads go on printing.
std::string jvmOutput() {
    std::lock_guard<std::mutex> lock(gJvmOutputMutex);
    return gJvmOutput;
}

// gVm serves the whole process, but gEnv belongs to the thread that created the JVM. A JNIEnv must
// not be used on another thread, so the helpers built on gEnv may only be called from the test's
// own thread.
JavaVM* gVm = nullptr;
JNIEnv* gEnv = nullptr;

// gtest runs this once before the first test, on the thread that later runs the tests, which is
// what makes gEnv usable in them. A fatal failure here keeps the tests from running.
class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A named variable because the option below keeps only a pointer into it: the string has
        // to live until JNI_CreateJavaVM returns.
        std::string classPath = std::string("-Djava.class.path=") + QX_JNI_CLASSPATH;
        // Two of these work as a pair: -Xcheck:jni makes the JVM print a warning for wrong JNI
        // use, and the vfprintf hook puts that text where TearDown can find it. Without either
        // one, the warning check in TearDown would pass without checking anything.
        std::vector<JavaVMOption> options = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr}, // no JVM handlers for SIGINT/SIGQUIT/SIGTERM
            {const_cast<char*>("-Xmx128m"), nullptr},
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("-XX:-UsePerfData"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureJvmOutput)},
        };
        JavaVMInitArgs init{};
        init.version = JNI_VERSION_1_8;
        init.nOptions = static_cast<jint>(options.size());
        init.options = options.data();
        // An option the JVM doesn't know makes the start fail instead of being dropped silently,
        // so the tests can't run without the checks they depend on.
        init.ignoreUnrecognized = JNI_FALSE;
        ASSERT_EQ(JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&gEnv), &init), JNI_OK);
        jclass script = gEnv->FindClass("org/quillix/test/HostScript");
        ASSERT_NE(script, nullptr);
        // Loading goes through a Java method, so the JVM itself runs JNI_OnLoad, as it would in an
        // app. The bridge installed there is checked at the end of this method.
        jmethodID load = gEnv->GetStaticMethodID(script, "loadLibrary", "(Ljava/lang/String;)V");
        jstring path = gEnv->NewStringUTF(QX_JNI_LIBRARY);
        gEnv->CallStaticVoidMethod(script, load, path);
        if (gEnv->ExceptionCheck())
            FAIL() << "System.load of " << QX_JNI_LIBRARY << " failed: " << JniHostBridge::takeException(gEnv);
        gEnv->DeleteLocalRef(path);
        gEnv->DeleteLocalRef(script);
        ASSERT_NE(JniEntryPoints::bridge(), nullptr) << "JNI_OnLoad did not install the bridge";
    }
    // The JVM stays until the process ends: destroying it while its threads wind down races
    // with the runtime's own exit.
};

// The variable exists for its initializer, which registers the environment before main runs. gtest
// owns the object and deletes it.
const auto* const gJvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// --- calling Java from the test --------------------------------------------------------------

struct JavaArg {
    // One of: text (as code points, so the string is built by the JVM, not by the library),
    // plain UTF-8 for ASCII, bool, int.
    enum Kind { Ascii, CodePoints, Bool, Int } kind;
    // Handed to NewStringUTF, which reads modified UTF-8 and stops at the first NUL. That form
    // matches plain UTF-8 for ASCII, but writes an emoji as two three-byte surrogates instead of
    // four bytes, so other texts belong in codePoints.
    std::string ascii;
    // Sent to Java as an int[], which can carry NUL and characters outside the BMP unchanged.
    std::u32string codePoints;
    bool b = false;
    int i = 0;
};

JavaArg ascii(std::string s) { return {JavaArg::Ascii, std::move(s), {}, false, 0}; }
JavaArg points(std::u32string s) { return {JavaArg::CodePoints, {}, std::move(s), false, 0}; }
JavaArg flag(bool b) { return {JavaArg::Bool, {}, {}, b, 0}; }

// Returns a local reference that the caller must delete. The copy through jint loses nothing, as
// code points end at 0x10FFFF.
jintArray newIntArray(const std::u32string& s) {
    jintArray array = gEnv->NewIntArray(static_cast<jsize>(s.size()));
    std::vector<jint> values(s.begin(), s.end());
    gEnv->SetIntArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return array;
}

// A static void or object method of a test or host class; fails the test on an exception.
jobject callJava(const char* className, const char* method, const char* signature, std::vector<JavaArg> args = {}) {
    // No Java method is on the stack when a test calls this, so the lookup uses the system class
    // loader and finds what is on the class path given at the start.
    jclass cls = gEnv->FindClass(className);
    EXPECT_NE(cls, nullptr) << className;
    if (!cls) {
        // A failed lookup leaves a Java error pending. It has to be cleared before further JNI
        // calls, or -Xcheck:jni would report those as well.
        gEnv->ExceptionClear();
        return nullptr;
    }
    jmethodID id = gEnv->GetStaticMethodID(cls, method, signature);
    EXPECT_NE(id, nullptr) << method << signature;
    if (!id) {
        gEnv->ExceptionClear();
        gEnv->DeleteLocalRef(cls);
        return nullptr;
    }
    std::vector<jvalue> values(args.size());
    // References created for the arguments. The test thread never returns into Java, so nothing
    // frees them on its own; left alone they would pile up over the run until -Xcheck:jni warns
    // about too many.
    std::vector<jobject> locals;
    for (std::size_t k = 0; k < args.size(); ++k) {
        switch (args[k].kind) {
        case JavaArg::Ascii:
            values[k].l = gEnv->NewStringUTF(args[k].ascii.c_str());
            locals.push_back(values[k].l);
            break;
        case JavaArg::CodePoints:
            values[k].l = newIntArray(args[k].codePoints);
            locals.push_back(values[k].l);
            break;
        case JavaArg::Bool:
            values[k].z = args[k].b ? JNI_TRUE : JNI_FALSE;
            break;
        case JavaArg::Int:
            values[k].i = args[k].i;
            break;
        }
    }
    // The last character of the signature picks the JNI call: "(II)V" ends in V, "()Z" in Z, and
    // "()Ljava/lang/String;" falls through to the object call. A method returning another
    // primitive, such as "()I", would also land there and must not be called through this helper.
    // A boolean result is thrown away.
    const std::string sig = signature;
    jobject result = nullptr;
    if (sig.back() == 'V')
        gEnv->CallStaticVoidMethodA(cls, id, values.data());
    else if (sig.back() == 'Z')
        gEnv->CallStaticBooleanMethodA(cls, id, values.data());
    else
        result = gEnv->CallStaticObjectMethodA(cls, id, values.data());
    if (gEnv->ExceptionCheck()) {
        ADD_FAILURE() << method << " threw: " << JniHostBridge::takeException(gEnv);
        // After an exception the value returned by the JNI call has no meaning, so callers get
        // null.
        result = nullptr;
    }
    for (jobject local : locals)
        gEnv->DeleteLocalRef(local);
    gEnv->DeleteLocalRef(cls);
    // A non-null result is a local reference that now belongs to the caller.
    return result;
}

// Fails the test on a Java exception (and clears it), as every JNI caller must check.
void checkJava(const char* what) {
    if (gEnv->ExceptionCheck()) ADD_FAILURE() << what << " threw: " << JniHostBridge::takeException(gEnv);
}

// Class names are written with slashes, the form FindClass takes.
constexpr const char* kScript = "org/quillix/test/HostScript";
constexpr const char* kEngine = "org/quillix/host/QuillixEngine";

// The calls recorded on the Java side, as text like "playVibration(40)", with a newline between
// two calls and none at the end. An empty string means nothing has reached Java since the last
// reset.
std::string javaCalls() {
    jobject text = callJava(kScript, "calls", "()Ljava/lang/String;");
    std::string out = JniHostBridge::toUtf8(gEnv, static_cast<jstring>(text));
    gEnv->DeleteLocalRef(text);
    return out;
}

// Index 0 is the first argument of the last recorded call. The text comes back as integers, so the
// check doesn't pass through the library's own string conversion, which is the thing under test. A
// null array gives an empty string.
std::u32string lastArgumentCodePoints(int index) {
    jclass cls = gEnv->FindClass(kScript);
    jmethodID id = gEnv->GetStaticMethodID(cls, "lastArgumentCodePoints", "(I)[I");
    auto array = static_cast<jintArray>(gEnv->CallStaticObjectMethod(cls, id, jint(index)));
    checkJava("lastArgumentCodePoints");
    std::u32string out;
    if (array) {
        std::vector<jint> values(static_cast<std::size_t>(gEnv->GetArrayLength(array)));
        gEnv->GetIntArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
        out.assign(values.begin(), values.end());
        gEnv->DeleteLocalRef(array);
    }
    gEnv->DeleteLocalRef(cls);
    return out;
}

// Sets what the named Java method returns. Both texts go through the ASCII path; other texts are
// scripted with answerCodePoints.
void answer(const char* method, const std::string& value) {
    callJava(kScript, "answerString", "(Ljava/lang/String;Ljava/lang/String;)V", {ascii(method), ascii(value)});
}
void answerBool(const char* method, bool value) {
    callJava(kScript, "answerBool", "(Ljava/lang/String;Z)V", {ascii(method), flag(value)});
}
// Makes its own JNI call because JavaArg has no kind for a float.
void answerFloat(const char* method, float value) {
    jclass cls = gEnv->FindClass(kScript);
    jmethodID id = gEnv->GetStaticMethodID(cls, "answerFloat", "(Ljava/lang/String;F)V");
    jstring name = gEnv->NewStringUTF(method);
    gEnv->CallStaticVoidMethod(cls, id, name, jfloat(value));
    checkJava("answerFloat");
    gEnv->DeleteLocalRef(name);
    gEnv->DeleteLocalRef(cls);
}

// One frame through the host's native method, as the GL thread runs it.
bool drawFrame() {
    jclass cls = gEnv->FindClass(kEngine);
    jmethodID id = gEnv->GetStaticMethodID(cls, "nativeOnDrawFrame", "()Z");
    // Called directly, since callJava would discard the boolean. False means that no more frames
    // are wanted, as after a failed launch.
    const bool more = gEnv->CallStaticBooleanMethod(cls, id) == JNI_TRUE;
    checkJava("nativeOnDrawFrame");
    gEnv->DeleteLocalRef(cls);
    return more;
}

void surfaceChanged(int width, int height) {
    jclass cls = gEnv->FindClass(kEngine);
    jmethodID id = gEnv->GetStaticMethodID(cls, "nativeOnSurfaceChanged", "(II)V");
    gEnv->CallStaticVoidMethod(cls, id, jint(width), jint(height));
    checkJava("nativeOnSurfaceChanged");
    gEnv->DeleteLocalRef(cls);
}

// The script has one command per line, such as "began 0 360 720" (touch id, then x and y in
// surface pixels, y down), "back", "pause", "resume" or "lowMemory". Tests draw a frame as soon as
// this returns, so they rely on the whole script having been handed over by then.
void engineFromThread(const std::string& script) {
    callJava(kScript, "engineFromThread", "(Ljava/lang/String;)V", {ascii(script)});
}

// --- fixture ---------------------------------------------------------------------------------

class JniTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(gEnv, nullptr);
        // Taken before the first JNI call of the setup, so a warning caused by the resets below
        // counts against this test too.
        _jvmOutputBefore = jvmOutput().size();
        // These are process-wide singletons. Without the resets a scene, path, callback or launch
        // from one test would still be there in the next.
        qx::Engine::getInstance()->reset();
        qx::TextureCache::getInstance()->removeAllTextures();
        PathManager::getInstance()->resetForTesting();
        PlatformManager::getInstance()->resetForTesting();
        AndroidHost::getInstance()->resetForTesting();
        // Puts back the default class, since the test for missing classes points this role at
        // other ones and may stop before its end.
        JniEntryPoints::bridge()->setClassName(gEnv, HostRole::PlatformHelper,
                                               JniHostBridge::defaultClassName(HostRole::PlatformHelper));
        callJava(kScript, "reset", "()V");
        // The sink writes into this fixture object, so it must be taken out again before the
        // fixture is destroyed; TearDown does that first.
        _previousSink = qx::setLogSink([this](qx::LogLevel, const std::string& sub, const std::string& message) {
            _log.push_back("[" + sub + "] " + message);
        });
        // The test's thread becomes the engine's main thread, as the GL thread does on a device.
        surfaceChanged(720, 1440);
    }
    void TearDown() override {
        qx::setLogSink(_previousSink);
        // Checked before it is cleared, so a leftover exception fails this test, and cleared in
        // any case so that it can't disturb the next one.
        EXPECT_FALSE(gEnv->ExceptionCheck()) << "a Java exception was left pending";
        gEnv->ExceptionClear();
        // Only what the JVM printed since this test's SetUp.
        const std::string output = jvmOutput().substr(_jvmOutputBefore);
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << "the JVM warned:\n" << output;
        // The test body has returned, so its Lifecycle and Recorder objects are gone while the
        // host or the scene may still hold callbacks into them. No frame may be drawn between here
        // and the end of these resets.
        AndroidHost::getInstance()->resetForTesting();
        qx::Engine::getInstance()->reset();
    }
    std::string logText() const {
        std::string all;
        for (const std::string& line : _log)
            all += line + "\n";
        return all;
    }

    // Has no lock of its own. The test that logs from a second thread joins that thread before it
    // reads the lines.
    std::vector<std::string> _log;
    std::size_t _jvmOutputBefore = 0;
    qx::LogSink _previousSink;
};

PlatformManager* pm() { return PlatformManager::getInstance(); }
// Turns a flag into text, so every case can compare strings whatever type the call under test
// returns.
std::string yes(bool b) { return b ? "true" : "false"; }

// --- calls into the host -----------------------------------------------------------------------

TEST_F(JniTest, EveryHostCallReachesItsJavaMethodAndItsAnswerComesBack) {
    // The answers function may be empty, for calls whose result Java doesn't decide. The calls
    // text is the exact Java log after the run, so an extra call, a missing one or a wrong
    // argument order all fail.
    struct Case {
        const char* name;
        std::function<void()> answers;
        std::function<std::string()> run;
        std::string result;
        std::string calls;
    };
    // Built with the library's own function: the invite case checks that this body is what reaches
    // Java, not how it is worded.
    const std::string invite = PlatformManager::makeInviteBody("https://example.com/i", "see you");
    // Some rows pin down more than a plain pass-through. Landscape has no Java method and is the
    // opposite of getPortraitOnDevice. An empty language code becomes "en". The user agent is read
    // twice but logged once, so the first answer is kept.
    const Case cases[] = {
        {"setKeepScreenOn",
         {},
         [] {
             pm()->setKeepScreenOn(true);
             return "";
         },
         "",
         "setKeepScreenOn(true)"},
        {"setPortraitOnDevice",
         {},
         [] {
             pm()->setPortraitOnDevice(false);
             // Reads back the stored value: the expected log holds the setter alone, so this must
             // not ask Java.
             return yes(pm()->isPortraitOnDevice());
         },
         "false",
         "setPortraitOnDevice(false)"},
        {"getPortraitOnDevice", [] { answerBool("getPortraitOnDevice", true); },
         [] { return yes(pm()->getPortraitOnDevice()); }, "true", "getPortraitOnDevice()"},
        {"getLandscapeOnDevice", [] { answerBool("getPortraitOnDevice", true); },
         [] { return yes(pm()->getLandscapeOnDevice()); }, "false", "getPortraitOnDevice()"},
        {"getDeviceCountryCode", [] { answer("getDeviceCountryCode", "KR"); },
         [] { return pm()->getDeviceCountryCode(); }, "KR", "getDeviceCountryCode()"},
        {"getDeviceLanguageCode", [] { answer("getDeviceLanguageCode", "ko"); },
         [] { return pm()->getDeviceLanguageCode(); }, "ko", "getDeviceLanguageCode()"},
        {"getDeviceLanguageCode empty", [] { answer("getDeviceLanguageCode", ""); },
         [] { return pm()->getDeviceLanguageCode(); }, "en", "getDeviceLanguageCode()"},
        {"getMacAddress", [] { answer("getMacAddress", "02:00:00:00:00:00"); }, [] { return pm()->getMacAddress(); },
         "02:00:00:00:00:00", "getMacAddress()"},
        {"getAppVersion", [] { answer("getAppVersion", "2.3.1"); }, [] { return pm()->getAppVersion(); }, "2.3.1",
         "getAppVersion()"},
        {"getAppDisplayName", [] { answer("getAppDisplayName", "Quillix"); }, [] { return pm()->getAppDisplayName(); },
         "Quillix", "getAppDisplayName()"},
        {"getAppBundleID", [] { answer("getAppBundleID", "com.example.quillix"); },
         [] { return pm()->getAppBundleID(); }, "com.example.quillix", "getAppBundleID()"},
        {"getDeviceTimeZone", [] { answerFloat("getDeviceTimeZone", 5.5f); },
         [] { return std::to_string(pm()->getDeviceTimeZone()); }, std::to_string(5.5f), "getDeviceTimeZone()"},
        {"getDeviceModel", [] { answer("getDeviceModel", "Pixel 7"); }, [] { return pm()->getDeviceModel(); },
         "Pixel 7", "getDeviceModel()"},
        {"getDeviceOSVersion", [] { answer("getDeviceOSVersion", "14"); }, [] { return pm()->getDeviceOSVersion(); },
         "14", "getDeviceOSVersion()"},
        {"isNetworkAvailable", [] { answerBool("isNetworkAvailable", true); },
         [] { return yes(pm()->isNetworkAvailable()); }, "true", "isNetworkAvailable()"},
        {"isNetworkReachability3G", [] { answerBool("isNetworkReachability3G", true); },
         [] { return yes(pm()->isNetworkReachability3G()); }, "true", "isNetworkReachability3G()"},
        {"runURL",
         {},
         [] {
             // Reaches Java under another name, openIntent.
             pm()->runURL("https://example.com/a?b=1");
             return "";
         },
         "",
         "openIntent(https://example.com/a?b=1)"},
        {"isAppInstalled", [] { answerBool("isAppInstalled", true); },
         [] { return yes(pm()->isAppInstalled("com.example.other")); }, "true", "isAppInstalled(com.example.other)"},
        {"playVibration",
         {},
         [] {
             pm()->playVibration(40);
             return "";
         },
         "",
         "playVibration(40)"},
        {"setBadgeIconCount",
         {},
         [] {
             pm()->setBadgeIconCount(3);
             return "";
         },
         "",
         "setBadgeIconCount(3)"},
        {"setLocalNotification", [] { answer("getAppDisplayName", "Quillix"); },
         [] {
             // The display name is fetched first and inserted as the second argument, which is why
             // the log has two lines.
             pm()->setLocalNotification(7, "Come back", 60, 1);
             return "";
         },
         "", "getAppDisplayName()\nsetLocalNotification(7,Quillix,Come back,60,1)"},
        {"clearLocalNotification", [] { answer("getAppDisplayName", "Quillix"); },
         [] {
             pm()->clearLocalNotification(7, "Come back", 60, 1);
             return "";
         },
         "", "getAppDisplayName()\nclearLocalNotification(7,Quillix,Come back,60,1)"},
        {"clearAllLocalNotification",
         {},
         [] {
             pm()->clearAllLocalNotification();
             return "";
         },
         "",
         "clearAllLocalNotification()"},
        {"getHttpUserAgent", [] { answer("getHttpUserAgent", "Mozilla/5.0 (Linux; Android 14)"); },
         [] { return pm()->getHttpUserAgent() + "|" + pm()->getHttpUserAgent(); },
         "Mozilla/5.0 (Linux; Android 14)|Mozilla/5.0 (Linux; Android 14)", "getHttpUserAgent()"},
        {"runSystemGC",
         {},
         [] {
             pm()->runSystemGC();
             return "";
         },
         "",
         "runSystemGC()"},
        {"setNetworkChangedCallback",
         {},
         [] {
             // The callback stays on the C++ side; Java is only asked to start its receiver,
             // without arguments.
             pm()->setNetworkChangedCallback([] {});
             return "";
         },
         "",
         "registNetworkStateReceiver()"},
        {"removeNetworkChangedCallback",
         {},
         [] {
             // No callback is set at this point, as the manager was just reset, and the request to
             // Java goes out all the same.
             pm()->removeNetworkChangedCallback();
             return "";
         },
         "",
         "unregistNetworkStateReceiver()"},
        {"sendFeedbackEmail",
         {},
         [] {
             pm()->sendFeedbackEmail("a@example.com", "Hi", "Body", "x", [] {});
             return "";
         },
         "",
         "sendFeedbackEmail(a@example.com,Hi,Body,x)"},
        {"sendInviteEmail",
         {},
         [] {
             // The message and the link don't travel separately: Java gets the one body made from
             // both, in the third place.
             pm()->sendInviteEmail("b@example.com", "Play", "see you", "y", "https://example.com/i", [] {});
             return "";
         },
         "",
         "sendInviteEmail(b@example.com,Play," + invite + ",y)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callJava(kScript, "reset", "()V");
        // Also drops values the manager keeps, such as the user agent, so no case sees an answer
        // from an earlier one.
        pm()->resetForTesting();
        if (c.answers) c.answers();
        EXPECT_EQ(c.run(), c.result);
        EXPECT_EQ(javaCalls(), c.calls);
    }
    // Successful calls log nothing.
    EXPECT_EQ(logText(), "");
}

TEST_F(JniTest, AMissingClassOrMethodGivesTheFallback) {
    // No Java call succeeds in this test, so each case needs just the call and the value it must
    // fall back to.
    struct Case {
        const char* name;
        std::function<std::string()> run;
        std::string fallback;
    };
    const Case cases[] = {
        {"getDeviceCountryCode", [] { return pm()->getDeviceCountryCode(); }, "en"},
        {"getDeviceLanguageCode", [] { return pm()->getDeviceLanguageCode(); }, "en"},
        {"getAppVersion", [] { return pm()->getAppVersion(); }, "1.0"},
        {"getDeviceModel (other signature)", [] { return pm()->getDeviceModel(); }, ""},
        {"getDeviceTimeZone", [] { return std::to_string(pm()->getDeviceTimeZone()); }, std::to_string(0.f)},
        {"getPortraitOnDevice", [] { return yes(pm()->getPortraitOnDevice()); }, "false"},
        {"getLandscapeOnDevice", [] { return yes(pm()->getLandscapeOnDevice()); }, "false"},
        {"isNetworkAvailable", [] { return yes(pm()->isNetworkAvailable()); }, "false"},
        {"isAppInstalled", [] { return yes(pm()->isAppInstalled("com.example.other")); }, "false"},
        {"getHttpUserAgent", [] { return pm()->getHttpUserAgent(); }, ""},
        {"playVibration",
         [] {
             pm()->playVibration(10);
             return "";
         },
         ""},
    };
    // The first class exists but lacks the methods asked for, or has getDeviceModel with another
    // signature. The second class doesn't exist at all. Both must give the same fallbacks.
    for (const char* helper : {"org/quillix/test/BareHelper", "org/quillix/test/NoSuchHelper"}) {
        JniEntryPoints::bridge()->setClassName(gEnv, HostRole::PlatformHelper, helper);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(helper) + " " + c.name);
            pm()->resetForTesting();
            EXPECT_EQ(c.run(), c.fallback);
            // A failed class or method lookup leaves a Java error pending in JNI, so this shows
            // that the bridge clears it.
            EXPECT_FALSE(gEnv->ExceptionCheck());
        }
    }
    // Roles whose classes this host does not have at all.
    EXPECT_EQ(HostBridge::current().call(HostRole::TapjoyHandler, "connect", "()V", {}), std::nullopt);
    EXPECT_EQ(javaCalls(), "");
    // A missing class or method is silent, unlike a Java exception, which the next test expects to
    // be logged.
    EXPECT_EQ(logText(), "");
}

TEST_F(JniTest, AJavaExceptionGivesTheFallbackWithOneLogLineAndNothingPending) {
    // The method is the Java name, since it is used both to script the exception and to search the
    // log line. That is why the runURL case is listed as openIntent.
    struct Case {
        const char* method;
        std::function<std::string()> run;
        std::string fallback;
    };
    const Case cases[] = {
        {"getDeviceLanguageCode", [] { return pm()->getDeviceLanguageCode(); }, "en"},
        {"getAppVersion", [] { return pm()->getAppVersion(); }, "1.0"},
        {"isNetworkAvailable", [] { return yes(pm()->isNetworkAvailable()); }, "false"},
        {"getDeviceTimeZone", [] { return std::to_string(pm()->getDeviceTimeZone()); }, std::to_string(0.f)},
        {"openIntent",
         [] {
             pm()->runURL("https://example.com/");
             return "";
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        callJava(kScript, "reset", "()V");
        callJava(kScript, "throwFrom", "(Ljava/lang/String;)V", {ascii(c.method)});
        // Cleared after the scripting calls, so the count below covers the call under test alone.
        _log.clear();
        EXPECT_EQ(c.run(), c.fallback);
        EXPECT_FALSE(gEnv->ExceptionCheck());
        // Fatal on purpose: the next lines read _log[0], which needs at least one entry.
        ASSERT_EQ(_log.size(), 1u) << logText();
        EXPECT_NE(_log[0].find(c.method), std::string::npos) << _log[0];
        // The line has to name the exception's class and carry its message, not just say that the
        // call failed.
        EXPECT_NE(_log[0].find("IllegalStateException: scripted failure in " + std::string(c.method)),
                  std::string::npos)
            << _log[0];
    }
    // The bridge goes on working after them.
    answer("getDeviceModel", "Pixel 7");
    EXPECT_EQ(pm()->getDeviceModel(), "Pixel 7");
}

TEST_F(JniTest, CallsOffTheMainThreadAreRefusedBeforeReachingJava) {
    answer("getDeviceModel", "Pixel 7");
    auto callFromThread = [](bool attach) {
        // Starts as a value the bridge wouldn't return here, so a call that never ran can't pass
        // for the refusal, which is nullopt.
        std::optional<HostValue> result = std::string("not run");
        std::thread([&] {
            JNIEnv* env = nullptr;
            // The attached thread has a valid JNIEnv of its own, so its refusal proves that the
            // thread itself is checked and not merely whether JNI is available there.
            if (attach) gVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
            result = HostBridge::current().call(HostRole::PlatformHelper, "getDeviceModel", "()Ljava/lang/String;", {});
            // An attached thread has to detach before it ends.
            if (attach) gVm->DetachCurrentThread();
        }).join();
        return result;
    };
    for (bool attach : {true, false}) {
        SCOPED_TRACE(attach ? "attached thread" : "native thread");
        _log.clear();
        EXPECT_EQ(callFromThread(attach), std::nullopt);
        ASSERT_EQ(_log.size(), 1u) << logText();
        EXPECT_NE(_log[0].find("not on the engine's main thread"), std::string::npos) << _log[0];
    }
    // Before any GL-thread entry point ran there is no main thread: even this one is refused.
    AndroidHost::getInstance()->resetForTesting();
    _log.clear();
    // The same fallback as for a missing method: an empty model name.
    EXPECT_EQ(pm()->getDeviceModel(), "");
    EXPECT_EQ(_log.size(), 1u) << logText();
    // The answer was scripted at the start, yet none of the three refused calls shows up on the
    // Java side.
    EXPECT_EQ(javaCalls(), "");
    // Entering through a GL-thread method makes this thread the main one again, and the answer
    // scripted before now arrives.
    surfaceChanged(720, 1440);
    EXPECT_EQ(pm()->getDeviceModel(), "Pixel 7");
}

// --- texts -----------------------------------------------------------------------------------

struct TextCase {
    // The same text is spelled twice, as UTF-8 bytes and as code points, so a conversion is
    // compared with an independent spelling and not with its own inverse.
    const char* name;
    std::string utf8;
    std::u32string codePoints;
};

// A u8 literal consists of char8_t in C++20 and no longer converts to std::string. The copy stops
// at the first NUL, so the case with a NUL inside is built with an explicit length instead.
std::string u8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The cases aim at places where UTF-8, Java's UTF-16 and JNI's modified UTF-8 differ. U+1F3AE is
// the four bytes F0 9F 8E AE in UTF-8, but the pair D83C DFAE in Java and six bytes in modified
// UTF-8. A NUL is one byte in UTF-8 and C0 80 in the modified form.
std::vector<TextCase> textCases() {
    return {
        {"empty", "", U""},
        {"ascii", "Player 1", U"Player 1"},
        {"emoji nickname", u8(u8"Kim 🎮🔥"), U"Kim 🎮🔥"},
        {"joined emoji", u8(u8"👩‍👩‍👧"), U"👩‍👩‍👧"},
        {"CJK", u8(u8"日本語のニックネーム 한국어 中文"), U"日本語のニックネーム 한국어 中文"},
        {"CJK outside the BMP", u8(u8"𠀋𡈽"), U"𠀋𡈽"},
        {"NUL inside", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
}

TEST_F(JniTest, TextsRoundTripByteExactBothWays) {
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        // Library -> Java: the JVM's own view of the text, code point by code point.
        callJava(kScript, "reset", "()V");
        // Sends the text alone as argument 0 and twice inside argument 2, so a conversion that
        // loses the length or stops early also shows up in the middle of a longer string.
        pm()->sendFeedbackEmail(c.utf8, "s", c.utf8 + "|" + c.utf8, "x", [] {});
        EXPECT_EQ(lastArgumentCodePoints(0), c.codePoints);
        EXPECT_EQ(lastArgumentCodePoints(2), c.codePoints + U"|" + c.codePoints);
        // Java -> library: a string the JVM built from the code points.
        callJava(kScript, "answerCodePoints", "(Ljava/lang/String;[I)V",
                 {ascii("getDeviceModel"), points(c.codePoints)});
        // Compares all bytes including an embedded NUL. The manager isn't reset between cases, so
        // this also needs getDeviceModel to ask Java each time, unlike the user agent.
        EXPECT_EQ(pm()->getDeviceModel(), c.utf8);
    }
    // An unpaired surrogate from Java is one U+FFFD, not a broken byte sequence.
    callJava(kScript, "answerLoneSurrogate", "(Ljava/lang/String;)V", {ascii("getDeviceModel")});
    // EF BF BD is U+FFFD in UTF-8; the x after it is the ordinary character that followed the
    // surrogate and must survive.
    EXPECT_EQ(pm()->getDeviceModel(), "\xEF\xBF\xBDx");
}

// --- native methods ------------------------------------------------------------------------------

TEST_F(JniTest, PlatformNativesRunTheirWorkOnTheMainThreadAtTheNextFrame) {
    const std::thread::id mainId = std::this_thread::get_id();
    for (const TextCase& c : textCases()) {
        if (c.utf8.empty() || c.utf8.find('\0') != std::string::npos) continue; // not a path
        SCOPED_TRACE(c.name);
        // Each round starts with empty paths, otherwise the check that nothing has changed before
        // the frame would see the previous round's path.
        PathManager::getInstance()->resetForTesting();
        pm()->resetForTesting();
        int networkRuns = 0, orientationRuns = 0;
        bool onMain = true;
        pm()->setNetworkChangedCallback([&] {
            ++networkRuns;
            // Once false it stays false, so one run on a wrong thread is enough to fail the check
            // after the frame.
            onMain = onMain && std::this_thread::get_id() == mainId;
        });
        pm()->setOrientationPortraitEventListener([&](bool portrait) {
            ++orientationRuns;
            onMain = onMain && std::this_thread::get_id() == mainId;
            EXPECT_TRUE(portrait); // the stored flag decides, not the host's argument
        });
        const std::u32string path = U"/data/" + c.codePoints;
        // Calls the natives from another Java thread with the internal path, the external path, an
        // orientation flag and the expansion file path, in that order.
        callJava(kScript, "platformNativesFromThread", "([I[IZ[I)V",
                 {points(path), points(path + U"/ext"), flag(false), points(path + U".obb")});
        // At once: the expansion file path only.
        EXPECT_EQ(PlatformManager::getApkExpansionFilePath(), "/data/" + c.utf8 + ".obb");
        // The other work is only queued at this point: the paths are untouched and neither
        // callback has run.
        EXPECT_EQ(PathManager::getInstance()->getInternalPath(), "");
        EXPECT_EQ(networkRuns + orientationRuns, 0);
        ASSERT_TRUE(drawFrame());
        // Stored directory paths end in a slash, which is added here. The expansion path above
        // names a file and stays as given.
        EXPECT_EQ(PathManager::getInstance()->getInternalPath(), "/data/" + c.utf8 + "/");
        EXPECT_EQ(PathManager::getInstance()->getExternalPath(), "/data/" + c.utf8 + "/ext/");
        EXPECT_EQ(networkRuns, 1);
        EXPECT_EQ(orientationRuns, 1);
        EXPECT_TRUE(onMain);
    }
    // A null string from the host is an empty text (which clears the path).
    PathManager::getInstance()->setInternalPath("/data/old");
    callJava(kScript, "nullPathsFromThread", "()V");
    // The last round left a path ending in ".obb", so an empty result shows that null took effect
    // at once.
    EXPECT_EQ(PlatformManager::getApkExpansionFilePath(), "");
    EXPECT_EQ(PathManager::getInstance()->getInternalPath(), "/data/old/");
    ASSERT_TRUE(drawFrame());
    // Empty stays empty: a lone slash would turn a cleared path into the root directory.
    EXPECT_EQ(PathManager::getInstance()->getInternalPath(), "");
}

TEST_F(JniTest, PlatformNativesCalledOnTheMainThreadAlsoWaitForTheNextFrame) {
    int runs = 0;
    pm()->setNetworkChangedCallback([&] { ++runs; });
    // Called from the test's thread, which is the main one. Being there already is no shortcut:
    // the callback must not run inside the native call, but in the next frame as for other
    // threads.
    callJava("org/quillix/host/PlatformHelper", "nativeChangedNetworkState", "()V");
    callJava("org/quillix/host/PlatformHelper", "nativeSetInternalPath", "(Ljava/lang/String;)V", {ascii("/data/in")});
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(PathManager::getInstance()->getInternalPath(), "");
    ASSERT_TRUE(drawFrame());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(PathManager::getInstance()->getInternalPath(), "/data/in/");
}

// --- the engine's entry points ---------------------------------------------------------------------

class Recorder {
public:
    // The listeners' functions hold a pointer to this object, so it must stay in place and alive
    // for as long as frames are drawn with the scene.
    explicit Recorder(qx::Scene* scene) {
        auto* touches = qx::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](qx::Touch* t, qx::Event*) {
            add("began", t);
            // Claims the touch, so that its later moves and its end are reported here too.
            return true;
        };
        touches->onTouchMoved = [this](qx::Touch* t, qx::Event*) { add("moved", t); };
        touches->onTouchEnded = [this](qx::Touch* t, qx::Event*) { add("ended", t); };
        touches->onTouchCancelled = [this](qx::Touch* t, qx::Event*) { add("cancelled", t); };
        auto* keys = qx::EventListenerKeyboard::create();
        // Only the release is recorded, so one press of the back key gives one entry.
        keys->onKeyReleased = [this](qx::KeyCode key, qx::Event*) {
            events.push_back(key == qx::KeyCode::Back ? "back" : "key");
        };
        qx::EventDispatcher* dispatcher = qx::Engine::getInstance()->getEventDispatcher();
        dispatcher->addEventListenerWithSceneGraphPriority(touches, scene);
        dispatcher->addEventListenerWithSceneGraphPriority(keys, scene);
    }
    std::vector<std::string> events;

private:
    // Writes "what id x y" in design coordinates. Adding 0.5 before the cast rounds to the nearest
    // integer for values that are not negative, which holds inside the design area.
    void add(const char* what, qx::Touch* t) {
        const qx::Vec2 p = t->getLocation();
        events.push_back(std::string(what) + " " + std::to_string(t->getId()) + " " + std::to_string(int(p.x + 0.5f)) +
                         " " + std::to_string(int(p.y + 0.5f)));
    }
};

// Counts how often the host runs each callback. The callbacks hold a pointer to this object, so it
// has to outlive the frames that may call them. launchResult is read at the launch, so it can
// still be changed after application() was called.
struct Lifecycle {
    int launches = 0, backgrounds = 0, foregrounds = 0;
    bool launchResult = true;
    AndroidHost::Application application() {
        return {[this] {
                    ++launches;
                    return launchResult;
                },
                [this] { ++backgrounds; }, [this] { ++foregrounds; }};
    }
};

TEST_F(JniTest, TouchesAndTheBackKeyFromAHostThreadArriveInOrderAtTheNextFrame) {
    Lifecycle life;
    // Set before the first frame, because that is where the launch takes place.
    AndroidHost::getInstance()->setApplication(life.application());
    qx::Scene* scene = qx::Scene::create();
    qx::Engine::getInstance()->runWithScene(scene);
    // 720 x 1440 pixels show a 640 x 1280 design area: 9 pixels are 8 points; y turns up.
    qx::Engine::getInstance()->getView()->setDesignResolution(qx::Size(640, 1280));
    ASSERT_TRUE(drawFrame());
    Recorder recorder(scene);

    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> events;
    };
    // Pixels become points by 8/9, with y measured from the bottom. The drag starts at x 90, which
    // is 80, and at y 1440, the lower edge, which is 0. It moves to 180 and 1350, which gives 160
    // and (1440 - 1350) * 8/9 = 80. A touch at the top edge comes out at y 1280.
    const Case cases[] = {
        {"a tap", "began 0 360 720\nended 0 360 720", {"began 0 320 640", "ended 0 320 640"}},
        {"a drag",
         "began 1 90 1440\nmoved 1 180 1350\nended 1 180 1350",
         {"began 1 80 0", "moved 1 160 80", "ended 1 160 80"}},
        {"two fingers",
         "began 0 0 0\nbegan 1 720 0\ncancelled 0 0 0\nended 1 720 0",
         {"began 0 0 1280", "began 1 640 1280", "cancelled 0 0 1280", "ended 1 640 1280"}},
        {"a move and an end without a beginning", "moved 4 9 9\nended 4 9 9", {}},
        {"the back key", "back", {"back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.events.clear();
        engineFromThread(c.script);
        EXPECT_TRUE(recorder.events.empty()) << "dispatched before the frame";
        ASSERT_TRUE(drawFrame());
        // Compares the whole list, so order, touch ids and the absence of extra events all count.
        // For the move without a beginning the list must stay empty.
        EXPECT_EQ(recorder.events, c.events);
    }
    // The launch happened in the first frame and none of the later ones repeated it.
    EXPECT_EQ(life.launches, 1);
}

TEST_F(JniTest, PauseAndResumeRunTheApplicationOnceAndDropInputInBetween) {
    Lifecycle life;
    AndroidHost::getInstance()->setApplication(life.application());
    qx::Scene* scene = qx::Scene::create();
    qx::Engine::getInstance()->runWithScene(scene);
    qx::Engine::getInstance()->getView()->setDesignResolution(qx::Size(640, 1280));
    ASSERT_TRUE(drawFrame());
    Recorder recorder(scene);
    qx::Engine* engine = qx::Engine::getInstance();

    // A finger held when the app goes away is cancelled; a second pause changes nothing.
    engineFromThread("began 2 100 100\npause\npause");
    // The pause is queued like input: neither the application nor the engine notices it before the
    // frame.
    EXPECT_EQ(life.backgrounds, 0);
    EXPECT_TRUE(engine->isAnimating());
    // Still returns true: being in the background must not end the frames, since a later frame has
    // to pick up the resume.
    ASSERT_TRUE(drawFrame());
    EXPECT_EQ(life.backgrounds, 1);
    EXPECT_FALSE(engine->isAnimating());
    EXPECT_TRUE(AndroidHost::getInstance()->isInBackground());

    // Sent while away. A frame is drawn before the resume, and neither the touch nor the key may
    // turn up in the expected list at the end.
    engineFromThread("began 3 10 10\nback");
    ASSERT_TRUE(drawFrame());
    engineFromThread("resume\nresume");
    ASSERT_TRUE(drawFrame()); // stopped frames still hand over the resume
    EXPECT_EQ(life.foregrounds, 1);
    EXPECT_TRUE(engine->isAnimating());
    // One more frame, now with the engine running again, so that held-back events would have had
    // their chance to arrive before the list is compared.
    ASSERT_TRUE(drawFrame());
    // The cancel went out in the first frame back; input sent while away never arrives.
    const std::vector<std::string> expected = {"began 2 89 1191", "cancelled 2 89 1191"};
    // Pixel (100, 100) is 100 * 8/9 = 88.9, rounded to 89, and (1440 - 100) * 8/9 = 1191.1,
    // rounded to 1191. The cancel reports the same place as the beginning.
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(life.launches, 1);
    EXPECT_EQ(life.backgrounds, 1);
}

TEST_F(JniTest, TheApplicationLaunchesInTheFirstFrameWithASizeAndAFailedLaunchEndsTheFrames) {
    struct Case {
        const char* name;
        bool launchResult;
        bool pausedFirst;
        std::vector<int> launchesAfterFrames; // launches seen after each frame
        // What the last of the frames returned.
        bool framesGoOn;
    };
    const Case cases[] = {
        {"launch", true, false, {1, 1, 1}, true},
        {"failed launch", false, false, {1, 1, 1}, false},
        {"paused before the first frame", true, true, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The launch happens once per host, so each case needs a host that hasn't launched yet.
        // The application is set again after the reset, with this round's counters.
        qx::Engine::getInstance()->reset();
        AndroidHost::getInstance()->resetForTesting();
        Lifecycle life;
        life.launchResult = c.launchResult;
        AndroidHost::getInstance()->setApplication(life.application());
        // Also makes this thread the main one again after the reset.
        surfaceChanged(0, 0); // no size yet: no launch
        EXPECT_TRUE(drawFrame());
        EXPECT_EQ(life.launches, 0);
        if (c.pausedFirst) engineFromThread("pause");
        surfaceChanged(1080, 2340);
        bool more = true;
        std::vector<int> seen;
        for (std::size_t k = 0; k < c.launchesAfterFrames.size(); ++k) {
            more = drawFrame();
            // Recorded after each frame, which shows when the launch came and that it isn't
            // repeated. A failed launch stays at 1 too: it is not tried again, though frames are
            // still being drawn.
            seen.push_back(life.launches);
        }
        EXPECT_EQ(seen, c.launchesAfterFrames);
        EXPECT_EQ(more, c.framesGoOn);
        EXPECT_EQ(life.backgrounds, 0); // nothing launched has gone away
        if (c.pausedFirst) {
            // The launch held back by the pause is made up for after the resume. It is checked
            // after two frames, as the resume itself is only handed over in a frame.
            engineFromThread("resume");
            EXPECT_TRUE(drawFrame());
            EXPECT_TRUE(drawFrame());
            EXPECT_EQ(life.launches, 1);
            EXPECT_EQ(life.foregrounds, 0); // it launched in the foreground; nothing came back
        }
    }
}

TEST_F(JniTest, LowMemoryDropsTexturesNobodyUsesAtTheNextFrame) {
    ASSERT_TRUE(drawFrame());
    qx::TextureCache* cache = qx::TextureCache::getInstance();
    // This reference marks the texture as in use. The second one is held by nobody here, so after
    // the next frame only the cache keeps it.
    qx::RefPtr<qx::Texture> kept(cache->addImage("Default@2x.png"));
    ASSERT_NE(cache->addImage("Default@2x~ipad.png"), nullptr);
    ASSERT_EQ(cache->getTextureCount(), 2u);
    ASSERT_TRUE(drawFrame()); // the autorelease pool lets go of both
    engineFromThread("lowMemory");
    // The request came from another thread, so the cache must not be touched before the main
    // thread draws.
    EXPECT_EQ(cache->getTextureCount(), 2u);
    ASSERT_TRUE(drawFrame());
    EXPECT_EQ(cache->getTextureCount(), 1u);
    // The same object as before, not a copy loaded again.
    EXPECT_EQ(cache->getTextureForKey("Default@2x.png"), kept.get());
}

// Last: the game itself stays in the process's singletons.
TEST_F(JniTest, TheGameRunsThroughTheEntryPointsAndAsksTheHost) {
    // gtest runs the tests of a suite in the order they are defined, so new tests belong above
    // this one. The folder is emptied first because a run that stopped at a failed assertion
    // doesn't reach the removal at the end.
    const std::string data = (std::filesystem::temp_directory_path() / "quillix_jni_test_data").string();
    std::filesystem::remove_all(data);
    AndroidHost::getInstance()->resetForTesting();
    // The real game in place of the counting callbacks the other tests use.
    AndroidHost::getInstance()->setApplication(AndroidHost::gameApplication());
    answer("getDeviceLanguageCode", "de");
    // Comes before the first size and the first frame, so the folders are known when the game
    // launches.
    callJava(kEngine, "nativeInit", "(Ljava/lang/String;Ljava/lang/String;Z)V",
             {ascii(data), ascii(QX_TEST_RESOURCES), flag(true)});
    surfaceChanged(1080, 2160);
    // Enough frames to get well past the launch. It stops at the first frame that returns false,
    // as a failed launch would make each later one fail too.
    for (int frame = 0; frame < 180; ++frame)
        ASSERT_TRUE(drawFrame()) << "frame " << frame;
    // The folder went in without a slash at its end and comes back with one.
    EXPECT_EQ(qx::FileUtils::getInstance()->getWritablePath(), data + "/");
    EXPECT_NE(qx::Engine::getInstance()->getRunningScene(), nullptr);
    // The view was fitted for the surface: 1080 x 2160 gives a 640 x 1280 design area.
    EXPECT_EQ(qx::Engine::getInstance()->getView()->getDesignResolution(), qx::Size(640, 1280));
    // Shows that the game's own code reached the host through the bridge. Other calls may be in
    // the log, so it is searched and not compared.
    EXPECT_NE(javaCalls().find("getDeviceLanguageCode()"), std::string::npos) << javaCalls();
    engineFromThread("pause");
    EXPECT_TRUE(drawFrame());
    EXPECT_FALSE(qx::Engine::getInstance()->isAnimating());
    engineFromThread("resume");
    // Two frames, as above: the first hands over the resume, and the second is drawn with the
    // engine running.
    EXPECT_TRUE(drawFrame());
    EXPECT_TRUE(drawFrame());
    EXPECT_TRUE(qx::Engine::getInstance()->isAnimating());
    std::filesystem::remove_all(data);
}

} // namespace

#endif
