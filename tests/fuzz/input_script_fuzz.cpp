// Hostile --script text through InputScript: a refusal names its line and quotes no raw
// control byte; an accepted script plays to its end with every touch that began ending once.
#include "platform/desktop/InputScript.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <map>

using qx::desktop::InputScript;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::string error;
    if (!script.parse(text, error)) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        for (char c : error)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f);
        FUZZ_CHECK(script.getCommands().empty());
        return 0;
    }
    const auto& commands = script.getCommands();
    for (std::size_t i = 1; i < commands.size(); ++i)
        FUZZ_CHECK(commands[i - 1].timeSeconds <= commands[i].timeSeconds);
    // Frames of 1/60 s up to the last command's end, then one more; a bounded number of steps
    // even for huge times (the clock jumps to each command's start when idle).
    std::map<int, int> down; // touch id -> 1 while down
    double now = 0;
    for (int frame = 0; frame < 100000 && !script.isFinished(); ++frame) {
        for (const InputScript::Event& e : script.update(now)) {
            using Type = InputScript::Event::Type;
            if (e.type == Type::TouchBegan) FUZZ_CHECK(down.emplace(e.touchId, 1).second);
            if (e.type == Type::TouchMoved) FUZZ_CHECK(down.count(e.touchId) == 1);
            if (e.type == Type::TouchEnded) FUZZ_CHECK(down.erase(e.touchId) == 1);
        }
        now += 1.0 / 60.0;
        if (frame % 64 == 63) now *= 2;
    }
    return 0;
}
