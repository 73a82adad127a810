// Hostile command lines (arguments split at NUL bytes) through CommandLine::parse: an error
// has a message, and what runs is within the documented ranges.
#include "platform/desktop/CommandLine.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <vector>

using qx::desktop::CommandLine;
using qx::desktop::DesktopOptions;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Starting with one empty argument keeps empty ones between, before and after the separators:
    // the bytes a, 0, 0, b give "a", "" and "b".
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    // Zero bytes of input would otherwise still give one empty argument; this is how parse gets to
    // see an empty list.
    if (size == 0) args.clear();
    const CommandLine::Result r = CommandLine::parse(args);
    switch (r.status) {
    case CommandLine::Status::Error:
        FUZZ_CHECK(!r.error.empty());
        break;
    case CommandLine::Status::Help:
        FUZZ_CHECK(r.error.empty());
        break;
    case CommandLine::Status::Run: {
        const DesktopOptions& o = r.options;
        FUZZ_CHECK(r.error.empty());
        // The limits bind only values that are present; an absent option passes unchecked.
        if (o.frames) FUZZ_CHECK(*o.frames >= 1);
        if (o.fixedDtSeconds)
            FUZZ_CHECK(*o.fixedDtSeconds >= DesktopOptions::kMinFixedDtSeconds && *o.fixedDtSeconds <= 1);
        if (o.noRender) FUZZ_CHECK(o.headless && o.screenshotPath.empty());
        break;
    }
    }
    // The argv form reads the same.
    std::vector<const char*> argv{"quillix"};
    bool hasNul = false;
    for (const std::string& a : args) {
        // These pointers borrow from args, which must stay unchanged until the second parse
        // returns.
        argv.push_back(a.c_str());
        hasNul = hasNul || a.find('\0') != std::string::npos;
    }
    if (!hasNul) {
        // The count includes the program name in front, which the vector form leaves out. Only
        // status and error are compared, not the options.
        const CommandLine::Result again = CommandLine::parse(int(argv.size()), argv.data());
        FUZZ_CHECK(again.status == r.status && again.error == r.error);
    }
    return 0;
}
