/*
 * Turns the program's arguments into a filled set of options, a request for help or a one-line
 * error. A static table drives both directions: parsing looks each name up in it and lets the
 * entry's callback check and store the value, and the usage text is printed from the same entries.
 * Parsing stops at the first error. Rules that involve two options are checked only after the
 * whole list has been read, so the order of the arguments does not matter to them.
 */
#include "platform/desktop/CommandLine.h"
#include <charconv>
#include <cmath>
#include <functional>
#include <set>

namespace qx::desktop {

namespace {

using Result = CommandLine::Result;

// from_chars instead of strtod/strtoull: no locale, no leading spaces or signs, and the
// whole text must be the number.
bool parseCount(const std::string& text, std::uint64_t& out) {
    if (text.empty()) return false;
    // For an unsigned target a minus sign is not part of the number, so "-1" fails instead of
    // wrapping round. A number beyond 64 bits sets ec, and "12x" stops with end before the x; both
    // are refused.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // For a double, from_chars also reads "inf", "nan" and a leading minus. The finite test
    // matters for nan above all: it compares false with any bound, so a caller's range check would
    // let it through. Negative numbers do pass here and are left to that range check.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// What the server client accepts as a base URL.
bool isServerUrl(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    if (url.size() > 2048) return false;
    // The unsigned type keeps bytes from 0x80 up out of the control range; as signed chars they
    // would be negative and count as <= 0x20.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

// One row of the table. An empty apply marks the help option, which stores nothing and is handled
// by the parser itself.
struct Option {
    const char* name;
    // Empty for flags; otherwise the value's name in the usage text.
    const char* valueName;
    const char* help;
    // Stores the value; returns an error message or "".
    std::function<std::string(DesktopOptions&, const std::string&)> apply;
};

// Returns the error text, or "" on success. out may be written even when the value is refused (0
// is parsed first), so callers pass a local and copy it only when the text is empty.
std::string positiveCount(const std::string& name, const std::string& value, std::uint64_t& out) {
    if (!parseCount(value, out) || out == 0) return name + ": '" + value + "' is not a whole number >= 1";
    return {};
}

const std::vector<Option>& optionTable() {
    // Built on the first call and kept for the whole run, so pointers to its entries stay valid.
    // The order here is the order of the usage text.
    static const std::vector<Option> table = {
        {"--headless", "", "no window and no sound device (offscreen GL, silent audio)",
         [](DesktopOptions& o, const std::string&) {
             o.headless = true;
             return std::string();
         }},
        {"--no-render", "", "with --headless: no GL context, nothing is drawn",
         [](DesktopOptions& o, const std::string&) {
             o.noRender = true;
             return std::string();
         }},
        {"--mute", "", "open no sound device: no music and no effects (the sound switches are left as they are)",
         [](DesktopOptions& o, const std::string&) {
             o.mute = true;
             return std::string();
         }},
        {"--frames", "N", "quit after N frames (N >= 1)",
         [](DesktopOptions& o, const std::string& v) {
             std::uint64_t n = 0;
             std::string err = positiveCount("--frames", v, n);
             if (err.empty()) o.frames = n;
             return err;
         }},
        {"--fixed-dt", "S", "every frame advances S seconds (0.001 <= S <= 1), for repeatable runs",
         [](DesktopOptions& o, const std::string& v) {
             double s = 0;
             // The message spells the bounds out as text, so it has to change together with the
             // constant.
             if (!parseSeconds(v, s) || s < DesktopOptions::kMinFixedDtSeconds || s > 1)
                 return "--fixed-dt: '" + v + "' is not a number of seconds in [0.001, 1]";
             o.fixedDtSeconds = s;
             return std::string();
         }},
        {"--screenshot", "PATH", "write the last frame as a PNG file",
         [](DesktopOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--screenshot: the path is empty");
             o.screenshotPath = v;
             return std::string();
         }},
        {"--data-dir", "DIR", "the writable folder (default ~/.local/share/quillix/)",
         [](DesktopOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--data-dir: the folder is empty");
             o.dataDir = v;
             return std::string();
         }},
        {"--seed", "N", "seeded random source (N a whole number >= 0)",
         [](DesktopOptions& o, const std::string& v) {
             std::uint64_t n = 0;
             if (!parseCount(v, n)) return "--seed: '" + v + "' is not a whole number >= 0";
             o.seed = n;
             return std::string();
         }},
        {"--script", "FILE",
         "timed input (lines: T tap X Y | T drag X1 Y1 X2 Y2 DUR | T back | T background | T foreground)",
         [](DesktopOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--script: the path is empty");
             o.scriptPath = v;
             return std::string();
         }},
        {"--demo", "", "show the engine's demonstration scene instead of the game",
         [](DesktopOptions& o, const std::string&) {
             o.demo = true;
             return std::string();
         }},
        {"--autoplay", "", "a built-in player plays every turn",
         [](DesktopOptions& o, const std::string&) {
             o.autoplay = true;
             return std::string();
         }},
        {"--random-aim", "", "with --autoplay: the player aims at random angles (seeded by --seed)",
         [](DesktopOptions& o, const std::string&) {
             o.randomAim = true;
             return std::string();
         }},
        {"--turns", "N", "quit after N turns (0: at the first aiming) or at game over and print a JSON summary",
         [](DesktopOptions& o, const std::string& v) {
             std::uint64_t n = 0;
             // Zero is a real limit here, unlike for --frames: it ends the run at the first aiming
             // phase. That is why positiveCount is not used.
             if (!parseCount(v, n)) return "--turns: '" + v + "' is not a whole number >= 0";
             o.turns = n;
             return std::string();
         }},
        {"--stop-at-gameover", "", "with --autoplay: stop playing at the first game-over screen (the run goes on)",
         [](DesktopOptions& o, const std::string&) {
             o.stopAtGameOver = true;
             return std::string();
         }},
        {"--server", "URL", "the common server's base URL for this run, e.g. http://127.0.0.1:8080/api/pelrik",
         [](DesktopOptions& o, const std::string& v) {
             if (!isServerUrl(v)) return "--server: '" + v + "' is not an http:// or https:// address";
             o.serverUrl = v;
             return std::string();
         }},
        {"--help", "", "show this list and exit", nullptr},
    };
    return table;
}

// Starts from a fresh Result, so options stored before the error was found are not handed to the
// caller.
Result failure(std::string message) {
    Result r;
    r.status = CommandLine::Status::Error;
    r.error = std::move(message);
    return r;
}

} // namespace

Result CommandLine::parse(const std::vector<std::string>& args) {
    Result result;
    std::set<std::string> seen;
    bool help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A bare "--" is too short to name an option and is reported as unknown, not taken as an
        // end-of-options mark. An empty argument falls through to the "unexpected" message.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            if (!arg.empty() && arg[0] == '-') return failure("unknown option '" + arg + "'");
            return failure("unexpected argument '" + arg + "'");
        }
        std::size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        const Option* option = nullptr;
        for (const Option& o : optionTable())
            if (name == o.name) option = &o;
        if (!option) return failure("unknown option '" + name + "'");
        // The name is stored without its value, so "--frames 1 --frames=2" counts as a repeat.
        if (!seen.insert(name).second) return failure(name + " is given more than once");

        bool takesValue = option->valueName[0] != '\0';
        std::string value;
        if (takesValue) {
            if (eq != std::string::npos) {
                // May be empty, as in "--frames="; the callbacks of the options that take a value
                // refuse that. This form also lets a value begin with "--".
                value = arg.substr(eq + 1);
            } else {
                // A following option is not taken as the value: "--screenshot --frames 2"
                // is far more likely a forgotten path than a file named "--frames".
                if (i + 1 >= args.size() || args[i + 1].compare(0, 2, "--") == 0)
                    return failure(name + " needs a value (" + option->valueName + ")");
                // Steps past the value so that the loop does not read it as an option.
                value = args[++i];
            }
        } else if (eq != std::string::npos) {
            return failure(name + " takes no value");
        }

        if (!option->apply) {
            // Reading goes on after --help, so a later unknown or malformed argument still gives
            // an error instead of the list.
            help = true;
            continue;
        }
        std::string err = option->apply(result.options, value);
        if (!err.empty()) return failure(err);
    }
    // Comes before the checks of combinations: "--help --no-render" shows the help although
    // --headless is absent.
    if (help) {
        result.status = Status::Help;
        return result;
    }
    const DesktopOptions& o = result.options;
    if (o.noRender && !o.headless) return failure("--no-render needs --headless");
    if (o.randomAim && !o.autoplay) return failure("--random-aim needs --autoplay");
    if (o.stopAtGameOver && !o.autoplay) return failure("--stop-at-gameover needs --autoplay");
    if (o.noRender && !o.screenshotPath.empty())
        return failure("--screenshot needs rendering; it cannot be used with --no-render");
    return result;
}

Result CommandLine::parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 to skip the program name. With no further arguments the result is Run with
    // default options.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parse(args);
}

std::string CommandLine::usage(const std::string& programName) {
    std::string text = "usage: " + programName + " [options]\n\noptions:\n";
    for (const Option& o : optionTable()) {
        std::string left = std::string("  ") + o.name;
        if (o.valueName[0]) left += std::string(" ") + o.valueName;
        // Pads the left part to 22 columns so the help texts line up: "  --frames N" has 12
        // characters and gets 10 spaces. A longer left part is never cut; it gets two spaces and
        // its help text starts further right.
        if (left.size() < 22)
            left.resize(22, ' ');
        else
            left += "  ";
        text += left + o.help + "\n";
    }
    return text;
}

} // namespace qx::desktop
