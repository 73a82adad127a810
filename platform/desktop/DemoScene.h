#pragma once
// A small showcase of the engine, shown by --demo instead of the game (the engine without the
// layers above it, e.g. to look at a renderer or host change): a dark background, atlas
// sprites (balls and tinted blocks with bitmap-font numbers), a nine-slice panel, system-font
// and bitmap-font labels, and running actions. A touch leaves a ball marker where it goes (it
// follows the drag, stays 1.5 s after the touch ends, then fades); the back key ends the
// program. With --seed the scene also shows the main scene's background particles, and a tap
// breaks a block (particles) where it lands.
//
// Everything moves by the frame's dt only, so a run with --fixed-dt is the same every time.
// Needs image/game_img.plist and fonts/PT_Caption.fnt: create returns null (with an error
// line) when the atlas is missing.
#include "engine/scene/Scene.h"
#include <map>

namespace qx {
class Label;
}

namespace qx::desktop {

class DemoScene : public Scene {
public:
    static DemoScene* create();

    void update(float dt) override;

protected:
    friend class qx::Node;
    DemoScene() = default;
    bool init() override;

private:
    void addBlocks(float top);
    void addBalls(float y);
    void addTouchMarkers();
    void addBackKey();
    void addParticles();

    Label* _counter = nullptr; // a child; lives as long as the scene
    double _seconds = 0;
    int _shownTenths = -1;
    std::map<int, Node*> _markers; // children, by touch id, while their touch is down
};

} // namespace qx::desktop
