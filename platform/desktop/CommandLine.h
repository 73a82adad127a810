#pragma once
// The quillix command line: strict parsing into DesktopOptions.
//
// Options take their value as the next argument or after '=' (--frames 60, --frames=60).
// Every option may be given once. Anything unknown, a missing or malformed value, a
// repeated option or a stray argument is an error with a one-line message; the caller
// prints it with usage() and exits 2.
#include "platform/desktop/DesktopOptions.h"
#include <string>
#include <vector>

namespace qx::desktop {

class CommandLine {
public:
    enum class Status { Run, Help, Error };
    struct Result {
        Status status = Status::Run;
        DesktopOptions options;
        // The reason, for Status::Error (no program name, no trailing newline).
        std::string error;
    };

    // args are the arguments after the program name.
    static Result parse(const std::vector<std::string>& args);
    static Result parse(int argc, const char* const* argv);

    // The option list for --help and for errors.
    static std::string usage(const std::string& programName);
};

} // namespace qx::desktop
