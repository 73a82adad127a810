#pragma once
// The play field. For now a layer that only knows its save file and its paused state, so
// that the screen flow around it can run; the game itself comes with the gameplay work.
#include "engine/scene/Layer.h"
#include <string>

class gameLayer : public qx::Layer {
public:
    // The play field alive now, or null.
    static inline gameLayer* _this = nullptr;

    // gameFilePath: the in-game save to continue, empty for a new game.
    static gameLayer* create(const std::string& gameFilePath);
    void selfPause();
    void selfResume();
    bool isSelfPaused() const { return _selfPaused; }
    void onAndroidBackPress() { ++_backPresses; }
    int backPresses() const { return _backPresses; }
    const std::string& getGameFilePath() const { return _gameFilePath; }
    // Removal for good: _this is cleared at once, since the autorelease pool may keep a field
    // made in this frame alive until its end, and a new field may already stand by then.
    void cleanup() override;

protected:
    gameLayer() { _this = this; }
    ~gameLayer() override {
        if (_this == this) _this = nullptr;
    }
    bool init(const std::string& gameFilePath);

private:
    std::string _gameFilePath;
    bool _selfPaused = false;
    int _backPresses = 0;
};
