/*
 * Exercises the border between the common library and the host platform in both directions.
 * Outgoing calls go through the current HostBridge, with a method name and a JNI-style signature
 * that fixes the argument and result types. Incoming callbacks arrive on the host's threads;
 * paths, orientation and network changes are queued for the main thread and take effect in step(),
 * while the expansion file path is stored directly. The registries and managers are process-wide,
 * so each test puts them back to a known state.
 */
#include "_common/HostBridge.h"
#include "_common/HostCallbacks.h"
#include "_common/HostSignature.h"
#include "_common/NullHostBridge.h"
#include "_common/PathManager.h"
#include "_common/PlatformManager.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/View.h"
#include "tests/common/RecordingHostBridge.h"
#include "tests/support/TestSupport.h"
#include <thread>

namespace {

using T = HostType;

TEST(HostSignatureParse, AcceptsTheBridgeTypesAndRejectsEverythingElse) {
    struct Case {
        const char* signature;
        bool valid;
        std::vector<HostType> params;
        HostType result;
    };
    // Parameters are read one after another up to the closing bracket, a class name running to its
    // ';'. The longest valid row thus gives five: I, String, String, I, I. For rejected rows the
    // last two fields are only fillers and are not compared.
    const Case cases[] = {
        {"()V", true, {}, T::Void},
        {"()Z", true, {}, T::Bool},
        {"()F", true, {}, T::Float},
        {"()Ljava/lang/String;", true, {}, T::String},
        {"(Z)V", true, {T::Bool}, T::Void},
        {"(I)V", true, {T::Int}, T::Void},
        {"(Ljava/lang/String;)Z", true, {T::String}, T::Bool},
        {"(ILjava/lang/String;Ljava/lang/String;II)V", true, {T::Int, T::String, T::String, T::Int, T::Int}, T::Void},
        {"", false, {}, T::Void},
        {"V", false, {}, T::Void},
        {"(", false, {}, T::Void},
        {"()", false, {}, T::Void},
        {"(V)V", false, {}, T::Void}, // void is no parameter
        {"(J)V", false, {}, T::Void}, // long is not carried
        {"()[I", false, {}, T::Void}, // nor arrays
        {"(Ljava/lang/Object;)V", false, {}, T::Void},
        {"(Ljava/lang/String)V", false, {}, T::Void}, // no ';'
        {"()VV", false, {}, T::Void},                 // trailing characters
    };
    for (const Case& c : cases) {
        const std::optional<HostSignature> s = HostSignature::parse(c.signature);
        // The ASSERT has to come before s is dereferenced. Rows that are rejected as expected end
        // at the continue.
        ASSERT_EQ(s.has_value(), c.valid) << c.signature;
        if (!s) continue;
        EXPECT_EQ(s->getParameterTypes(), c.params) << c.signature;
        EXPECT_EQ(s->getReturnType(), c.result) << c.signature;
    }
}

TEST(HostSignatureParse, ChecksArgumentsAndResultByType) {
    // Dereferenced without a check, which is fine only because this signature is known to parse.
    const HostSignature s = *HostSignature::parse("(ILjava/lang/String;)Z");
    // Number and type of the arguments must match exactly. Nothing is converted: 3.f does not pass
    // for an int, nor does true.
    EXPECT_TRUE(s.accepts({3, std::string("x")}));
    EXPECT_FALSE(s.accepts({3}));
    EXPECT_FALSE(s.accepts({3, std::string("x"), 4}));
    EXPECT_FALSE(s.accepts({true, std::string("x")})); // bool is not int
    EXPECT_FALSE(s.accepts({3.f, std::string("x")}));
    EXPECT_TRUE(s.returns(HostValue(false)));
    EXPECT_FALSE(s.returns(HostValue(1)));
    // A value that holds nothing is not taken for false.
    EXPECT_FALSE(s.returns(HostValue{}));
}

TEST(HostBridgeRegistry, FallsBackToTheNullBridgeAndKeepsTheRegisteredOne) {
    HostBridge::setCurrent(nullptr);
    // current() returns a reference even when nothing is registered, so callers need no null
    // check. The cast tells which object answers.
    EXPECT_NE(dynamic_cast<NullHostBridge*>(&HostBridge::current()), nullptr);
    // nullopt says that nobody answered, which differs from an answer that happens to be empty.
    EXPECT_EQ(HostBridge::current().call(HostRole::PlatformHelper, "getAppVersion", "()Ljava/lang/String;", {}),
              std::nullopt);
    {
        ScopedRecordingHost host;
        // Answers are looked up by method name. The recording host is registered for as long as
        // this block lasts; after the closing brace the null bridge is back.
        host->answers["getAppVersion"] = std::string("2.5");
        EXPECT_EQ(&HostBridge::current(), &*host);
        EXPECT_EQ(PlatformManager::getInstance()->getAppVersion(), "2.5");
    }
    EXPECT_NE(dynamic_cast<NullHostBridge*>(&HostBridge::current()), nullptr);
}

// The host calls back from its own threads: the effect waits for the main thread's next frame.
class HostCallbacksTest : public qx::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PathManager::getInstance()->resetForTesting();
        PlatformManager::getInstance()->resetForTesting();
    }
    void TearDown() override {
        PathManager::getInstance()->resetForTesting();
        PlatformManager::getInstance()->resetForTesting();
        EngineTest::TearDown();
    }
    // Joining at once makes each callback finish before the next check. An effect not visible then
    // is waiting in the queue, not still on its way from another thread.
    static void onHostThread(const std::function<void()>& work) { std::thread(work).join(); }
    PathManager* paths = PathManager::getInstance();
    PlatformManager* platform = PlatformManager::getInstance();
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(HostCallbacksTest, PathsAreSetOnTheMainThreadAtTheNextFrame) {
    onHostThread([] {
        HostCallbacks::nativeSetInternalPath("/data/app/files");
        HostCallbacks::nativeSetExternalPath("/storage/emulated/0/");
    });
    EXPECT_EQ(paths->getInternalPath(), "");
    EXPECT_EQ(paths->getExternalPath(), "");
    step();
    // A missing slash at the end is added, and the external path, which already has one, does not
    // get a second.
    EXPECT_EQ(paths->getInternalPath(), "/data/app/files/");
    EXPECT_EQ(paths->getExternalPath(), "/storage/emulated/0/");
}

TEST_F(HostCallbacksTest, OrientationRunsTheListenerOnTheMainThread) {
    qx::View* view = qx::Engine::getInstance()->getView();
    // Starts upright, so that the turn to landscape has something to swap.
    view->setFrameSize(qx::Size(1080, 1920));
    platform->initGLViewSizDynamic(qx::Size(640, 960), qx::Size(640, 2048));
    std::vector<std::pair<bool, std::thread::id>> heard;
    platform->setOrientationPortraitEventListener(
        [&](bool portrait) { heard.emplace_back(portrait, std::this_thread::get_id()); });
    platform->setPortraitOnDevice(false); // the host turns the device, then reports it
    onHostThread([] { HostCallbacks::nativePerformDeviceOrientation(false); });
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(view->getFrameSize(), qx::Size(1080, 1920));
    step();
    ASSERT_EQ(heard.size(), 1u);
    // The first value is the reported orientation, false for landscape. The second shows that the
    // listener ran on the thread that called step(), not on the host's.
    EXPECT_EQ(heard[0], std::make_pair(false, mainThread));
    EXPECT_EQ(view->getFrameSize(), qx::Size(1920, 1080));
    // The short side keeps its design length of 640 for 1080 pixels, and the long side follows at
    // the same scale: 1920 × 640 / 1080 is about 1137.8.
    EXPECT_FLOAT_EQ(view->getDesignResolution().width, 1920.f * 640.f / 1080.f);
    EXPECT_FLOAT_EQ(view->getDesignResolution().height, 640.f);
}

TEST_F(HostCallbacksTest, NetworkChangeRunsTheCallbackSetWhenTheFrameComes) {
    std::vector<std::thread::id> heard;
    platform->setNetworkChangedCallback([&] { heard.push_back(std::this_thread::get_id()); });
    onHostThread([] { HostCallbacks::nativeChangedNetworkState(); });
    EXPECT_TRUE(heard.empty());
    step();
    EXPECT_EQ(heard, std::vector<std::thread::id>{mainThread});
    // Removed before the frame: the queued change finds no callback.
    onHostThread([] { HostCallbacks::nativeChangedNetworkState(); });
    // The callback is looked up when the frame runs, not when the host reports. Removing it in
    // between is therefore enough to silence a change already queued.
    platform->removeNetworkChangedCallback();
    step();
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(HostCallbacksTest, ExpansionFilePathIsStoredAtOnce) {
    onHostThread([] { HostCallbacks::nativeApkExpansionFilePath("/obb/main.1.com.example.obb"); });
    // Read without a step() in between, and the empty queue confirms that nothing was left for a
    // later frame. The value can therefore be used right after the host has delivered it.
    EXPECT_EQ(PlatformManager::getApkExpansionFilePath(), "/obb/main.1.com.example.obb");
    EXPECT_EQ(qx::Engine::getInstance()->getMainThreadQueue()->pendingCount(), 0u);
}

} // namespace
