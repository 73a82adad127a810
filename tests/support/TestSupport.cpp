#include "tests/support/TestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/platform/SaveGuard.h"
#include <cstdlib>
#include <filesystem>

namespace qx::test {

namespace {
// Every test is a run of its own as far as saving goes: one that stopped saving must not
// silence the writes of the next.
class FreshSaveGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { SaveGuard::resetForTesting(); }
};
// Its initialiser registers the listener before any test runs; the value itself is not needed.
// GoogleTest's listener list takes ownership of the object.
[[maybe_unused]] const bool g_freshSaveGuard = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSaveGuard);
    return true;
}();
} // namespace

void EngineTest::SetUp() {
    Engine* e = Engine::getInstance();
    e->reset();
    e->getView()->setFrameSize(Size(640, 1136));
    e->getView()->setDesignResolution(Size(640, 1136));
    // What a host does before its first frame; sounds then play on the silent device.
    if (!AudioEngine::getInstance()->isInitialized()) AudioEngine::getInstance()->init(true);
}

void EngineTest::TearDown() {
    Engine::getInstance()->reset();
    // Drained after the reset, so objects autoreleased during it are released as well.
    AutoreleasePool::drain();
}

void EngineTest::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        Engine::getInstance()->stepFrame(dt);
}

LogCapture::LogCapture() {
    // The sink holds this, so the object must stay where it is while installed. Nested captures
    // must end in reverse order, as each puts back the sink it replaced.
    _previous = setLogSink(
        [this](LogLevel, const std::string& sub, const std::string& msg) { _lines.push_back("[" + sub + "] " + msg); });
}

LogCapture::~LogCapture() { setLogSink(std::move(_previous)); }

bool LogCapture::contains(const std::string& text) const {
    for (auto& l : _lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quillix-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkdtemp() fills in the X characters in place, which is why it gets a writable,
    // null-terminated copy. On failure _path stays empty and the destructor removes nothing.
    if (char* p = mkdtemp(buf.data())) _path = p;
}

TempDir::~TempDir() {
    // With an error_code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    if (!_path.empty()) std::filesystem::remove_all(_path, ec);
}

} // namespace qx::test
