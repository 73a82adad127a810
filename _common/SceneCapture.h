#pragma once
// A picture of the running scene saved as PNG, for the player to share. Main thread.
#include <functional>
#include <string>

class SceneCapture {
public:
    using Callback = std::function<void(bool succeeded, const std::string& path)>;

    // Draws the running scene and saves it at path; any texture loaded from that path is
    // forgotten first so that the new picture shows when loaded again. done runs at the next
    // frame with the outcome and the path (false while the renderer is off or when the file
    // cannot be written, with a message).
    static void saveRunningScene(const std::string& path, Callback done);
};
