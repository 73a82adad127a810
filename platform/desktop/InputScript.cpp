/*
 * Turns the text of an input script into a list of timed commands and plays them back as touch and
 * key events, frame by frame. load reads a file under size and type limits and hands its text to
 * parse, which checks every line and keeps the commands only when all lines are good. update then
 * walks that list with the index _next, while _active holds the gestures that are down. Playback
 * relies on the times never decreasing, which parse enforces for the script and callers of update
 * must keep to as well.
 */
#include "platform/desktop/InputScript.h"
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::desktop {

namespace {

// The whole word must be a finite number: "1.5s" leaves end short of the word's end, and "inf" and
// "nan", which from_chars accepts, fail the last test.
bool toNumber(const std::string& text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// A word of the script for a message: printable ASCII as it is, other bytes as \xNN, and
// long words cut, so that a binary file cannot flood or garble the terminal.
std::string escaped(const std::string& word) {
    // Counts bytes of the word, not of the output: 32 bytes that all need escaping give 128
    // characters plus the dots.
    constexpr std::size_t kShown = 32;
    std::string out;
    for (std::size_t i = 0; i < word.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '\'') {
            out += char(c);
        } else {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (word.size() > kShown) out += "...";
    return out;
}

std::string quoted(const std::string& word) { return "'" + escaped(word) + "'"; }

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

bool InputScript::parse(const std::string& text, std::string& error) {
    _commands.clear();
    _active.clear();
    _next = 0;
    std::vector<Command> commands;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> w = splitWords(line);
        if (w.empty()) continue;

        Command c;
        c.line = lineNo;
        if (!toNumber(w[0], c.timeSeconds) || c.timeSeconds < 0)
            return fail(quoted(w[0]) + " is not a time in seconds >= 0");
        // Equal times pass, so gestures can start together. update stops at the first command
        // still to come, so an earlier time behind it would start late.
        if (!commands.empty() && c.timeSeconds < commands.back().timeSeconds)
            return fail("time " + escaped(w[0]) + " is earlier than the line before");
        if (w.size() < 2) return fail("a command (tap, drag, back, background, foreground) is missing");

        const std::string& verb = w[1];
        std::size_t expected = 0;
        if (verb == "tap") {
            c.kind = Kind::Tap;
            expected = 4;
        } else if (verb == "drag") {
            c.kind = Kind::Drag;
            expected = 7;
        } else if (verb == "back") {
            c.kind = Kind::Back;
            expected = 2;
        } else if (verb == "background") {
            c.kind = Kind::Background;
            expected = 2;
        } else if (verb == "foreground") {
            c.kind = Kind::Foreground;
            expected = 2;
        } else
            return fail("unknown command " + quoted(verb));
        if (w.size() != expected)
            return fail(quoted(verb) + " takes " + std::to_string(expected - 2) + " numbers, got " +
                        std::to_string(w.size() - 2));

        std::vector<double> n(expected - 2);
        for (std::size_t i = 0; i < n.size(); ++i)
            if (!toNumber(w[i + 2], n[i])) return fail(quoted(w[i + 2]) + " is not a number");
        if (c.kind == Kind::Tap) {
            // durationSeconds stays 0, so update ends the tap at its first call after the one that
            // began it.
            c.from = c.to = Vec2(float(n[0]), float(n[1]));
        } else if (c.kind == Kind::Drag) {
            c.from = Vec2(float(n[0]), float(n[1]));
            c.to = Vec2(float(n[2]), float(n[3]));
            c.durationSeconds = n[4];
            if (c.durationSeconds < 0) return fail("the drag duration is negative");
        }
        commands.push_back(c);
    }
    // Stored only now, so a bad line leaves nothing of the lines before it to be played.
    _commands = std::move(commands);
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    _commands.clear();
    _active.clear();
    _next = 0;
    // Opened without blocking so that a FIFO cannot hang the start; only a regular file of a
    // size a script can need is read (a device such as /dev/zero never ends).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the script: " + std::string(std::strerror(errno));
        return false;
    }
    struct stat info {};
    std::string text;
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        error = "cannot read the script: " + std::string(std::strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "is a folder, not a script file" : "is not a regular file";
        ok = false;
    } else if (info.st_size > kMaxFileBytes) {
        error = "is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        ok = false;
    } else {
        // The spare byte shows a file that grew after fstat: at the limit of 1048576 bytes the
        // buffer takes 1048577, and filling it trips the size check below.
        text.resize(std::size_t(info.st_size) + 1);
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = "cannot read the script: " + std::string(std::strerror(errno));
                ok = false;
                break;
            }
            if (n == 0) break;
            got += std::size_t(n);
        }
        if (ok && got > std::size_t(kMaxFileBytes)) {
            error = "is larger than " + std::to_string(kMaxFileBytes) + " bytes";
            ok = false;
        }
        // Drops the unread tail, whose zero bytes would otherwise reach parse as part of a word.
        text.resize(got);
    }
    ::close(fd);
    return ok && parse(text, error);
}

std::vector<InputScript::Event> InputScript::update(double timeSeconds) {
    std::vector<Event> events;
    // Gestures already down move or end first, so that a touch started this frame never
    // ends in the same frame (a tap lasts one frame).
    for (Active& a : _active) {
        const Command& c = _commands[a.command];
        // The id follows from the command's index, so the begin, move and end of a gesture agree
        // and overlapping gestures differ.
        int id = kFirstTouchId + int(a.command);
        double endAt = c.timeSeconds + c.durationSeconds;
        if (timeSeconds >= endAt) {
            // A timed drag reports its destination as a move before the end; with a duration of 0
            // it goes from begin straight to end.
            if (c.kind == Kind::Drag && c.durationSeconds > 0) events.push_back({Event::Type::TouchMoved, id, c.to});
            events.push_back({Event::Type::TouchEnded, id, c.to});
            a.ended = true;
        } else {
            // Not reached with a duration of 0 while time does not run backwards, so the divisor
            // is above 0. A 2 second drag begun at 1 has f = 0.5 when the time is 2.
            float f = float((timeSeconds - c.timeSeconds) / c.durationSeconds);
            events.push_back({Event::Type::TouchMoved, id, c.from + (c.to - c.from) * f});
        }
    }
    std::erase_if(_active, [](const Active& a) { return a.ended; });

    // One late frame can start several commands, in script order.
    for (; _next < _commands.size() && _commands[_next].timeSeconds <= timeSeconds; ++_next) {
        const Command& c = _commands[_next];
        switch (c.kind) {
        case Kind::Tap:
        case Kind::Drag:
            events.push_back({Event::Type::TouchBegan, kFirstTouchId + int(_next), c.from});
            _active.push_back({_next, false});
            break;
        case Kind::Back:
            events.push_back({Event::Type::Back, 0, {}});
            break;
        case Kind::Background:
            events.push_back({Event::Type::Background, 0, {}});
            break;
        case Kind::Foreground:
            events.push_back({Event::Type::Foreground, 0, {}});
            break;
        }
    }
    return events;
}

// A gesture begun by the last command still needs a later update to end it; an empty script is
// finished at once.
bool InputScript::isFinished() const { return _next >= _commands.size() && _active.empty(); }

} // namespace qx::desktop
