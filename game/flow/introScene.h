#pragma once
// The start-up scene: the splash picture while the run report goes out, then the version
// check (0.91 s after start) and the move to the main scene.
#include "_common/_baseSceneLayer.h"
#include <string>

namespace qx {
class Scene;
class Sprite;
} // namespace qx

class introScene : public _baseSceneLayer {
public:
    // A plain scene holding one introScene named "introScene".
    static qx::Scene* createScene();
    static introScene* create();

    void firstProc();
    void middleProc();
    void checkVersion();
    // -1, 0 or 1 as a is older than, equal to or newer than b. Fields split at '.', missing or
    // non-numeric fields count as 0 (so "1.2" equals "1.2.0" and "1.10" is newer than "1.9").
    static int compareVersion(const std::string& a, const std::string& b);
    // Sets up ads and the game service, then replaces the running scene by the main scene.
    static void replaceMainScene();

protected:
    introScene() = default;
    bool init() override;

private:
    qx::Sprite* _splash = nullptr; // a child
};
