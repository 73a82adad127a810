/*
 * Checks the desktop command-line parser through its results alone: a status of Run, Help or
 * Error, the parsed options, and the error text. Most tests write a command line as one string,
 * split it with a small helper and pass the words to the parser. Accepted lines carry a check
 * function for their options, while rejected lines carry a piece of the message they must produce.
 * The remaining tests cover the defaults, the priority of help, the usage text and the argc/argv
 * entry point.
 */
#include "platform/desktop/CommandLine.h"
#include <gtest/gtest.h>

using qx::desktop::CommandLine;
using qx::desktop::DesktopOptions;

namespace {

// Splits at spaces only, with no quoting, so an argument containing a space can't be written in
// the tables. Runs of spaces yield no empty words; an empty value therefore has to be written as
// "--frames=".
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string w;
    for (char c : line) {
        if (c == ' ') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else
            w += c;
    }
    // The last word has no space after it, so the loop hasn't stored it yet.
    if (!w.empty()) out.push_back(w);
    return out;
}

} // namespace

TEST(CommandLine, NoArgumentsRunWithDefaults) {
    auto r = CommandLine::parse(std::vector<std::string>{});
    ASSERT_EQ(r.status, CommandLine::Status::Run);
    const DesktopOptions& o = r.options;
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.noRender);
    // For the optional values this tests absence, not zero: a seed given as 0 would count as
    // present here.
    EXPECT_FALSE(o.frames);
    EXPECT_FALSE(o.fixedDtSeconds);
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.turns);
    EXPECT_FALSE(o.autoplay);
    EXPECT_FALSE(o.mute);
    EXPECT_TRUE(o.screenshotPath.empty());
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_TRUE(o.scriptPath.empty());
}

TEST(CommandLine, GoodCommandLines) {
    struct Case {
        const char* line;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*check)(const DesktopOptions&);
    };
    const Case cases[] = {
        {"--headless --frames 60 --fixed-dt 0.016667 --screenshot out.png",
         [](const DesktopOptions& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_FALSE(o.noRender);
             // An option that was not parsed falls back to 0, which differs from the expected 60,
             // so this one line checks both presence and value.
             EXPECT_EQ(o.frames.value_or(0), 60u);
             EXPECT_DOUBLE_EQ(o.fixedDtSeconds.value_or(0), 0.016667);
             EXPECT_EQ(o.screenshotPath, "out.png");
         }},
        {"--fixed-dt 0.001", [](const DesktopOptions& o) { EXPECT_DOUBLE_EQ(o.fixedDtSeconds.value_or(0), 0.001); }},
        {"--frames=5 --fixed-dt=1 --seed=0",
         [](const DesktopOptions& o) {
             EXPECT_EQ(o.frames.value_or(0), 5u);
             EXPECT_DOUBLE_EQ(o.fixedDtSeconds.value_or(0), 1.0);
             // Here value_or(0) couldn't tell a missing seed from a seed of 0, so presence is
             // asserted before the value is read.
             ASSERT_TRUE(o.seed);
             EXPECT_EQ(*o.seed, 0u);
         }},
        {"--headless --no-render --seed 18446744073709551615 --data-dir /tmp/q",
         [](const DesktopOptions& o) {
             EXPECT_TRUE(o.noRender);
             // This is 2^64 - 1, the largest unsigned 64-bit value, so a parser going through a
             // signed or floating-point type would lose it.
             EXPECT_EQ(o.seed.value_or(0), 18446744073709551615ull);
             EXPECT_EQ(o.dataDir, "/tmp/q");
         }},
        {"--mute --frames 3",
         [](const DesktopOptions& o) {
             EXPECT_TRUE(o.mute);
             EXPECT_FALSE(o.headless) << "a window without sound";
         }},
        {"--script play.txt --autoplay --turns 3",
         [](const DesktopOptions& o) {
             EXPECT_EQ(o.scriptPath, "play.txt");
             EXPECT_TRUE(o.autoplay);
             EXPECT_EQ(o.turns.value_or(0), 3u);
             EXPECT_FALSE(o.stopAtGameOver);
         }},
        // The player hands a game-over screen to the script.
        {"--autoplay --stop-at-gameover --script s.txt",
         [](const DesktopOptions& o) {
             EXPECT_TRUE(o.stopAtGameOver);
             EXPECT_FALSE(o.turns);
         }},
        // No turn at all: the summary of the state the game starts or continues with.
        {"--autoplay --turns 0",
         [](const DesktopOptions& o) {
             // Zero is a legal turn count, unlike for --frames, and must stay distinct from no
             // --turns at all.
             ASSERT_TRUE(o.turns);
             EXPECT_EQ(*o.turns, 0u);
         }},
        // A value may start with a single dash (a file name), and '=' splits only once.
        {"--screenshot -shot.png --data-dir=a=b",
         [](const DesktopOptions& o) {
             EXPECT_EQ(o.screenshotPath, "-shot.png");
             EXPECT_EQ(o.dataDir, "a=b");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = CommandLine::parse(words(c.line));
        // A rejected line ends the whole test here, before its options are examined; the trace
        // names the line.
        ASSERT_EQ(r.status, CommandLine::Status::Run) << r.error;
        c.check(r.options);
    }
}

TEST(CommandLine, BadCommandLinesAreErrorsThatNameTheProblem) {
    struct Case {
        const char* line;
        const char* errorPart;
    };
    // A following word that starts with two dashes is not taken as a value, so "--frames
    // --headless" reports a missing value. "-3" is taken, and then fails as a number. The last
    // rows before the end combine options that are valid alone but depend on or exclude one
    // another.
    const Case cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"-h", "unknown option '-h'"},
        {"extra", "unexpected argument 'extra'"},
        {"--frames", "--frames needs a value"},
        {"--frames --headless", "--frames needs a value"},
        {"--frames 0", "--frames: '0' is not a whole number >= 1"},
        {"--frames -3", "--frames: '-3'"},
        {"--frames 12abc", "--frames: '12abc'"},
        {"--frames 1.5", "--frames: '1.5'"},
        {"--frames 99999999999999999999999", "--frames:"},
        {"--frames=", "--frames: ''"},
        {"--fixed-dt 0", "--fixed-dt: '0'"},
        {"--fixed-dt -0.1", "--fixed-dt: '-0.1'"},
        {"--fixed-dt 2", "--fixed-dt: '2'"},
        {"--fixed-dt nan", "--fixed-dt: 'nan'"},
        {"--fixed-dt inf", "--fixed-dt: 'inf'"},
        {"--fixed-dt 0.01s", "--fixed-dt: '0.01s'"},
        // Steps this short would make one turn last for millions of frames.
        {"--fixed-dt 5e-324", "--fixed-dt: '5e-324' is not a number of seconds in [0.001, 1]"},
        {"--fixed-dt 0.000999", "--fixed-dt: '0.000999'"},
        {"--seed -1", "--seed: '-1'"},
        {"--seed x", "--seed: 'x'"},
        {"--turns -1", "--turns: '-1'"},
        {"--screenshot=", "--screenshot: the path is empty"},
        {"--data-dir=", "--data-dir: the folder is empty"},
        {"--script=", "--script: the path is empty"},
        {"--headless=yes", "--headless takes no value"},
        {"--headless --headless", "--headless is given more than once"},
        {"--frames 2 --frames=3", "--frames is given more than once"},
        {"--no-render", "--no-render needs --headless"},
        {"--stop-at-gameover", "--stop-at-gameover needs --autoplay"},
        {"--headless --no-render --screenshot a.png", "--screenshot needs rendering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = CommandLine::parse(words(c.line));
        // Non-fatal checks let the remaining rows run after a failure.
        EXPECT_EQ(r.status, CommandLine::Status::Error);
        // Only a fragment has to match, so the rest of the message can be reworded freely.
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << "error was: " << r.error;
    }
}

TEST(CommandLine, HelpWinsOverOtherOptionsButNotOverErrors) {
    EXPECT_EQ(CommandLine::parse(words("--help")).status, CommandLine::Status::Help);
    EXPECT_EQ(CommandLine::parse(words("--headless --help --frames 3")).status, CommandLine::Status::Help);
    // Parsing must go on after --help, or the bad frame count behind it would go unnoticed.
    EXPECT_EQ(CommandLine::parse(words("--help --frames 0")).status, CommandLine::Status::Error);
}

TEST(CommandLine, UsageListsEveryOptionWithItsValue) {
    std::string text = CommandLine::usage("quillix");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("usage: quillix", 0), 0u);
    for (const char* item : {"--headless", "--no-render", "--frames N", "--fixed-dt S", "--screenshot PATH",
                             "--data-dir DIR", "--seed N", "--script FILE", "--autoplay", "--turns N", "--help"})
        EXPECT_NE(text.find(item), std::string::npos) << item;
}

TEST(CommandLine, ArgcArgvSkipsTheProgramName) {
    // If the program name were not skipped, it would be rejected as an unexpected argument, like
    // "extra" above. The array has no null terminator, so the count of 3 is its only bound.
    const char* argv[] = {"quillix", "--frames", "7"};
    auto r = CommandLine::parse(3, argv);
    ASSERT_EQ(r.status, CommandLine::Status::Run) << r.error;
    EXPECT_EQ(r.options.frames.value_or(0), 7u);
}
