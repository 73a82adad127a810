/*
 * Checks that a text script of timed input turns into the right commands, and that playing those
 * commands gives the right touch and key events frame by frame. The parse tests look at the
 * command list or at the error text, while the play tests step a clock by hand through update and
 * compare the events each call returns. A script keeps its place between update calls, so the
 * calls in a test form one timeline with rising times. File loading is tested with real files in
 * the test temp folder.
 */
#include "platform/desktop/InputScript.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using qx::Vec2;
using qx::desktop::InputScript;
using Type = InputScript::Event::Type;
using Kind = InputScript::Kind;

namespace {

// The first gesture takes this id, and one that starts while it is still down takes the next, kId
// + 1.
constexpr int kId = InputScript::kFirstTouchId;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a parse failure
// the test therefore goes on with whatever script is returned.
InputScript parsed(const std::string& text) {
    InputScript s;
    std::string error;
    EXPECT_TRUE(s.parse(text, error)) << error;
    return s;
}

} // namespace

TEST(InputScriptParse, ReadsEveryCommandSkippingCommentsAndBlankLines) {
    // The text mixes a blank line, leading spaces, a tab, a trailing comment, a CRLF ending and an
    // exponent. Two commands share time 1, which is allowed because times may repeat but not go
    // back.
    InputScript s = parsed("# a comment line\n"
                           "\n"
                           "0 tap 320 568\n"
                           "  0.5\tdrag 10 20 300 400 0.25   # trailing comment\n"
                           "1 back\r\n"
                           "1 background\n"
                           "2.5e0 foreground\n");
    const auto& c = s.getCommands();
    // ASSERT stops the test here, so the indexing below cannot run past a shorter list.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].kind, Kind::Tap);
    EXPECT_EQ(c[0].from, Vec2(320, 568));
    // A tap stores its one point as both ends, so its release lands where it went down.
    EXPECT_EQ(c[0].to, Vec2(320, 568));
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, Kind::Drag);
    EXPECT_DOUBLE_EQ(c[1].timeSeconds, 0.5);
    EXPECT_EQ(c[1].from, Vec2(10, 20));
    EXPECT_EQ(c[1].to, Vec2(300, 400));
    EXPECT_DOUBLE_EQ(c[1].durationSeconds, 0.25);
    EXPECT_EQ(c[2].kind, Kind::Back);
    EXPECT_EQ(c[3].kind, Kind::Background);
    EXPECT_EQ(c[4].kind, Kind::Foreground);
    EXPECT_DOUBLE_EQ(c[4].timeSeconds, 2.5);
    EXPECT_EQ(c[4].line, 7);
}

TEST(InputScriptParse, BadLinesNameTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The expected texts are beginnings of messages, not whole ones. The "\x7f" literal is split
    // before "ELF" because E is a hex digit and would be read into the escape. The last case shows
    // the cut for long words: 32 characters are kept, then three dots.
    const Case cases[] = {
        {"0 tap 1 2\n1 jump\n", "line 2: unknown command 'jump'"},
        {"# c\n\nx tap 1 2\n", "line 3: 'x' is not a time"},
        {"-1 back\n", "line 1: '-1' is not a time"},
        {"1 tap 1\n", "line 1: 'tap' takes 2 numbers, got 1"},
        {"1 tap 1 2 3\n", "line 1: 'tap' takes 2 numbers, got 3"},
        {"1 drag 1 2 3 4\n", "line 1: 'drag' takes 5 numbers, got 4"},
        {"1 back now\n", "line 1: 'back' takes 0 numbers, got 1"},
        {"1 tap 1 y\n", "line 1: 'y' is not a number"},
        {"1 tap 1 nan\n", "line 1: 'nan' is not a number"},
        {"1 drag 0 0 1 1 -2\n", "line 1: the drag duration is negative"},
        {"2 back\n1 back\n", "line 2: time 1 is earlier than the line before"},
        {"0 back\n5\n", "line 2: a command"},
        {"1,5 back\n", "line 1: '1,5' is not a time"},
        // Bytes of a binary file are quoted escaped, and long words cut.
        {"\x7f"
         "ELF\x01\x1b[2J tap 1 2\n",
         "line 1: '\\x7fELF\\x01\\x1b[2J' is not a time"},
        {"0 tap 1 '\\\n", "line 1: '\\x27\\x5c' is not a number"},
        {"0 tap 1 \xff\n", "line 1: '\\xff' is not a number"},
        {"0 jump_0123456789012345678901234567890123456789\n",
         "line 1: unknown command 'jump_012345678901234567890123456...'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.parse(c.text, error));
        // rfind with start 0 can only match at the front, so this is a "starts with" test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "error was: " << error;
        EXPECT_TRUE(s.getCommands().empty());
    }
}

TEST(InputScriptParse, LoadReadsAFileAndReportsAMissingOne) {
    std::string path = ::testing::TempDir() + "desktop_inputscript_test.txt";
    {
        // The stream lives in its own block so that it is flushed and closed before load opens the
        // file.
        std::ofstream f(path);
        f << "0 back\n0.1 tap 5 6\n";
    }
    InputScript s;
    std::string error;
    ASSERT_TRUE(s.load(path, error)) << error;
    EXPECT_EQ(s.getCommands().size(), 2u);
    std::remove(path.c_str());
    EXPECT_FALSE(s.load(path, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(InputScriptParse, LoadReadsOnlyRegularFilesOfAScriptsSize) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "desktop_inputscript_kinds";
    // Clears what an aborted run may have left, since mkfifo fails on a name that exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string fifo = (dir / "fifo").string();
    // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test. The
    // file kind has to be found out first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = (dir / "large.txt").string();
    {
        std::ofstream f(large);
        const std::string line = "0 back\n";
        // Writes just past the limit: 1048576 / 7 is 149796, and the loop runs once more than
        // that, giving 149797 lines or 1048579 bytes. The content is valid, so only the size can
        // be the reason for refusal.
        for (long n = 0; n <= InputScript::kMaxFileBytes / long(line.size()); ++n)
            f << line;
    }
    const std::string atLimit = (dir / "limit.txt").string();
    {
        std::ofstream f(atLimit);
        // Seven bytes of command plus a comment filling the rest make exactly the limit, which is
        // still accepted and yields one command.
        f << "0 back\n" << std::string(InputScript::kMaxFileBytes - 7, '#');
    }
    struct Case {
        std::string path;
        const char* error; // empty: loads
    };
    const Case cases[] = {
        {"/dev/zero", "is not a regular file"},
        {dir.string(), "is a folder"},
        {fifo, "is not a regular file"},
        {large, "is larger than 1048576 bytes"},
        {atLimit, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        InputScript s;
        std::string error;
        const bool loaded = s.load(c.path, error);
        EXPECT_EQ(loaded, *c.error == 0) << error;
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_TRUE(s.getCommands().empty());
        } else {
            EXPECT_EQ(s.getCommands().size(), 1u);
        }
    }
    fs::remove_all(dir);
}

TEST(InputScriptPlay, TapGoesDownWhenDueAndUpOneFrameLater) {
    InputScript s = parsed("0.05 tap 100 200\n");
    // Nothing comes out before the due time, but a time equal to it counts as due, as the next
    // call shows.
    EXPECT_TRUE(s.update(0.0).empty());
    auto down = s.update(0.05);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0], (InputScript::Event{Type::TouchBegan, kId, Vec2(100, 200)}));
    EXPECT_FALSE(s.isFinished());
    // The release waits for the next update, whatever its time, so down and up never share a
    // frame. Until it is sent the script is not finished.
    auto up = s.update(0.066);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0], (InputScript::Event{Type::TouchEnded, kId, Vec2(100, 200)}));
    EXPECT_TRUE(s.isFinished());
    EXPECT_TRUE(s.update(1.0).empty());
}

TEST(InputScriptPlay, DragMovesAlongTheLineEveryFrameAndEndsAtItsEnd) {
    InputScript s = parsed("1 drag 0 0 100 200 1\n");
    auto e = s.update(1.0);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0], (InputScript::Event{Type::TouchBegan, kId, Vec2(0, 0)}));
    // A quarter of the one-second drag has passed, so the point is a quarter of the way from (0,
    // 0) to (100, 200), at (25, 50).
    e = s.update(1.25);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, Type::TouchMoved);
    EXPECT_FLOAT_EQ(e[0].designPoint.x, 25);
    EXPECT_FLOAT_EQ(e[0].designPoint.y, 50);
    e = s.update(1.5);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_FLOAT_EQ(e[0].designPoint.x, 50);
    // A frame past the end still finishes on the end point.
    e = s.update(2.3);
    // At 2.3 the progress would be 1.3 but is held at 1. The last move and the release come in the
    // same update, both on the end point.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], (InputScript::Event{Type::TouchMoved, kId, Vec2(100, 200)}));
    EXPECT_EQ(e[1], (InputScript::Event{Type::TouchEnded, kId, Vec2(100, 200)}));
    EXPECT_TRUE(s.isFinished());
}

TEST(InputScriptPlay, LateFramesStartEverythingDueInOrderAndOverlappingGesturesHaveTheirOwnIds) {
    InputScript s = parsed("0 drag 0 0 10 0 0.5\n"
                           "0.1 tap 5 5\n"
                           "0.2 back\n"
                           "0.3 background\n"
                           "0.4 foreground\n"
                           "9 back\n");
    auto e = s.update(0.0);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].touchId, kId);
    // One long frame reaches four commands: they start in file order, after the move of
    // the drag that is already down.
    e = s.update(0.4);
    // The drag is 0.4 / 0.5 = 0.8 along, so its move is at x = 8. The tap gets the second id
    // because the drag still holds the first, and its release is left for the next update.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].type, Type::TouchMoved);
    EXPECT_EQ(e[0].touchId, kId);
    EXPECT_FLOAT_EQ(e[0].designPoint.x, 8);
    EXPECT_EQ(e[1], (InputScript::Event{Type::TouchBegan, kId + 1, Vec2(5, 5)}));
    EXPECT_EQ(e[2].type, Type::Back);
    EXPECT_EQ(e[3].type, Type::Background);
    EXPECT_EQ(e[4].type, Type::Foreground);
    e = s.update(0.6);
    // The drag ended at 0.5, so it gives a final move and a release, followed by the release of
    // the tap. Gestures are handled in the order they started.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].touchId, kId);
    EXPECT_EQ(e[1], (InputScript::Event{Type::TouchEnded, kId, Vec2(10, 0)}));
    EXPECT_EQ(e[2], (InputScript::Event{Type::TouchEnded, kId + 1, Vec2(5, 5)}));
    EXPECT_FALSE(s.isFinished());
    // A back command has no second half to wait for, so the script finishes in the same update.
    EXPECT_EQ(s.update(9).size(), 1u);
    EXPECT_TRUE(s.isFinished());
}

TEST(InputScriptPlay, ZeroLengthDragEndsInTheNextFrameWithoutAMove) {
    InputScript s = parsed("0 drag 1 2 3 4 0\n");
    // The first update only puts the finger down at (1, 2). The next one releases it at the drag's
    // end point (3, 4), not at its start.
    EXPECT_EQ(s.update(0).size(), 1u);
    auto e = s.update(0.016);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0], (InputScript::Event{Type::TouchEnded, kId, Vec2(3, 4)}));
}
