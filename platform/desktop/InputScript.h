#pragma once
// Timed input for --script: parsing and playback.
//
// One command per line, T in seconds since the first frame, X Y in design points (y up):
//   T tap X Y                  touch down at T, up at the next frame
//   T drag X1 Y1 X2 Y2 DUR     touch down at (X1,Y1), a move every frame along the line,
//                              up at (X2,Y2) once DUR seconds have passed (DUR >= 0)
//   T back                     the back key
//   T background | T foreground
// '#' starts a comment; blank lines are ignored. Times must not decrease from line to line.
// Gestures that overlap in time are separate touches (multi-touch).
#include "engine/base/Types.h"
#include <string>
#include <vector>

namespace qx::desktop {

class InputScript {
public:
    enum class Kind { Tap, Drag, Back, Background, Foreground };
    struct Command {
        double timeSeconds = 0;
        Kind kind = Kind::Back;
        Vec2 from, to; // design points (Tap: both the same)
        double durationSeconds = 0;
        int line = 0; // 1-based line in the source
    };

    // What playback produces, in order.
    struct Event {
        enum class Type { TouchBegan, TouchMoved, TouchEnded, Back, Background, Foreground };
        Type type = Type::Back;
        int touchId = 0;  // for touches: kFirstTouchId + index of the gesture
        Vec2 designPoint; // for touches
        bool operator==(const Event&) const = default;
    };

    // Touch ids of scripted gestures start here, clear of the ids mouse and fingers use.
    static constexpr int kFirstTouchId = 1000;

    // Parses source text. False on the first bad line, with error "line N: reason".
    // On failure the script is left empty.
    bool parse(const std::string& text, std::string& error);
    // Largest script file read (far more than any scripted session needs).
    static constexpr long kMaxFileBytes = 1L << 20;

    // Reads and parses a regular file of at most kMaxFileBytes; anything else (missing,
    // unreadable, a folder, a device, a FIFO, too large) is an error too. Bad words are
    // quoted in the error with their non-printable bytes escaped.
    bool load(const std::string& path, std::string& error);

    const std::vector<Command>& getCommands() const { return _commands; }

    // Plays up to timeSeconds (call once per frame with a non-decreasing time) and returns the
    // events of this frame. Each command starts in the first call whose time reaches it.
    std::vector<Event> update(double timeSeconds);
    // Every command started and every touch ended.
    bool isFinished() const;

private:
    struct Active {
        std::size_t command;
        bool ended;
    };
    std::vector<Command> _commands;
    std::size_t _next = 0;
    std::vector<Active> _active;
};

} // namespace qx::desktop
