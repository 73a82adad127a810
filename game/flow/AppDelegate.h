#pragma once
// The application entry: what the host calls when the app has launched, goes to the
// background and comes back.
class AppDelegate {
public:
    // Registers the game's hooks with the common library, sets up the view's design area and
    // runs the start-up scene. False when that failed.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};
