#include "game/gameLayer.h"

gameLayer* gameLayer::create(const std::string& gameFilePath) { return createWith<gameLayer>(gameFilePath); }

bool gameLayer::init(const std::string& gameFilePath) {
    if (!Layer::init()) return false;
    _gameFilePath = gameFilePath;
    return true;
}

void gameLayer::selfPause() {
    _selfPaused = true;
    pause();
}

void gameLayer::selfResume() {
    _selfPaused = false;
    resume();
}

void gameLayer::cleanup() {
    if (_this == this) _this = nullptr;
    Layer::cleanup();
}
