// The game's hooks as the common library sees them: the library runs on its do-nothing
// answers until a game registers, then calls the registered object. This program links the
// common library and the engine only.
#include "_common/_baseSceneLayer.h"
#include "_common/appCustomizeInfo.h"
#include "engine/base/RefPtr.h"
#include "tests/support/TestSupport.h"
#include <memory>
#include <string>
#include <vector>

namespace {

class SceneLayer : public _baseSceneLayer {
public:
    static SceneLayer* create() { return createWith<SceneLayer>(); }
};

// Writes each call down as a word, so one vector comparison checks order, number and argument
// together. A trailing "?" marks a call made with a layer other than the expected one. The
// expected pointer is not owned and stays null until the test sets it.
struct RecordingHooks : appCustomizeInfo {
    void showIndicator(_baseSceneLayer* layer) override { calls.push_back(layer == expected ? "show" : "show?"); }
    void hideIndicator(_baseSceneLayer* layer) override { calls.push_back(layer == expected ? "hide" : "hide?"); }
    void ready() override { calls.push_back("ready"); }
    _baseSceneLayer* expected = nullptr;
    std::vector<std::string> calls;
};

class AppHooks : public qx::test::EngineTest {
protected:
    void TearDown() override {
        // The registration is static and outlives the fixture. Clearing it here also covers a test
        // that an ASSERT left early with its hooks still registered.
        appCustomizeInfo::setCurrent(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(AppHooks, WithoutAGameEveryHookDoesNothing) {
    appCustomizeInfo& none = appHooks();
    EXPECT_EQ(&none, &appCustomizeInfo::current());
    none.ready();
    none.onApplicationDidEnterBackground();
    none.onApplicationWillEnterForeground();
    qx::RefPtr<SceneLayer> layer(SceneLayer::create());
    ASSERT_TRUE(layer);
    layer->showNoTouch(true, 10);
    EXPECT_TRUE(layer->isIndicatorShown()) << "the layer keeps its own state without a game";
    layer->hideNoTouch();
    EXPECT_FALSE(layer->isIndicatorShown());
    EXPECT_FALSE(layer->isNoTouchShown());
}

TEST_F(AppHooks, TheRegisteredHooksGetTheLibrarysCallsUntilUnregistered) {
    auto hooks = std::make_shared<RecordingHooks>();
    appCustomizeInfo::setCurrent(hooks);
    EXPECT_EQ(&appHooks(), hooks.get());

    qx::RefPtr<SceneLayer> layer(SceneLayer::create());
    ASSERT_TRUE(layer);
    hooks->expected = layer.get();
    // Only changes of state reach the hooks: this call gives "show", the repeat nothing, the false
    // one "hide", then "show" and "hide" again. The second hideNoTouch() adds nothing, and ready()
    // makes the fifth entry.
    layer->showNoTouch(true, 10);
    layer->showNoTouch(true, 10); // already shown: no second call
    layer->showNoTouch(false, 10);
    layer->showNoTouch(true, 10);
    layer->hideNoTouch();
    layer->hideNoTouch(); // nothing shown any more
    appHooks().ready();
    EXPECT_EQ(hooks->calls, (std::vector<std::string>{"show", "hide", "show", "hide", "ready"}));

    appCustomizeInfo::setCurrent(nullptr);
    // The test's own shared_ptr keeps the recorder alive after it is unregistered, so its list can
    // still be read below.
    EXPECT_NE(&appHooks(), hooks.get());
    layer->showNoTouch(true, 10);
    layer->hideNoTouch();
    appHooks().ready();
    EXPECT_EQ(hooks->calls.size(), 5u) << "unregistered hooks are not called";
}

} // namespace
