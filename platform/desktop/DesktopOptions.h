#pragma once
// What the quillix command line asked for (see CommandLine for the syntax and checks).
#include <cstdint>
#include <optional>
#include <string>

namespace qx::desktop {

struct DesktopOptions {
    // No window on screen and no sound device: SDL's offscreen video driver (640 x 1136
    // pixels) and the dummy audio driver.
    bool headless = false;
    // Only with headless: no GL context, the renderer stays off.
    bool noRender = false;
    // No sound device is opened: the game plays on the silent audio device. The player's
    // sound switches are neither read differently nor changed.
    bool mute = false;
    // Quit after this many frames (>= 1); none: run until the window is closed or the
    // engine ends.
    std::optional<std::uint64_t> frames;
    // Shortest fixed step: a game's turns are made of physics steps, and far shorter steps
    // only make a turn take millions of frames.
    static constexpr double kMinFixedDtSeconds = 0.001;
    // Every frame advances this many seconds (kMinFixedDtSeconds <= S <= 1); none: real time.
    std::optional<double> fixedDtSeconds;
    // Write the last drawn frame here as a PNG (needs rendering).
    std::string screenshotPath;
    // The writable folder; empty: the default (XDG data folder).
    std::string dataDir;
    // Seeded random source; none: arc4random.
    std::optional<std::uint64_t> seed;
    // Timed input file (see InputScript); empty: none.
    std::string scriptPath;
    // Show the engine's demonstration scene instead of the game.
    bool demo = false;
    // Belong to the game: the built-in player, and the number of turns it plays (0: it stops
    // at the first aiming phase, showing the state a game starts or continues with).
    bool autoplay = false;
    std::optional<std::uint64_t> turns;
    // The built-in player stops at the first game-over screen; the run goes on (a script or
    // a person takes over).
    bool stopAtGameOver = false;
    // The common server's base URL for this run (http:// or https://); empty: offline.
    std::string serverUrl;
    // With autoplay: the player aims at random angles (its own generator, seeded by seed).
    bool randomAim = false;
};

} // namespace qx::desktop
