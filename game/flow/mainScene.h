#pragma once
// The main scene's layer: lives from the end of start-up to the end of the run. It holds the
// background (solid colour, particles, the tint layer whose opacity sets the brightness), and
// GameManager puts every screen on it. A frame-rate guard thins out the background particles
// on slow devices and then switches itself off.
#include "_common/_baseSceneLayer.h"

namespace qx {
class ColorLayer;
class ParticleSystem;
class Scene;
} // namespace qx

class mainScene : public _baseSceneLayer {
public:
    static inline mainScene* _this = nullptr;
    // The background particles: made once per process and never replaced.
    static qx::ParticleSystem* getParticle();

    // A scene with a physics world holding one mainScene named "mainScene".
    static qx::Scene* createScene();
    static mainScene* create();

    void onEnter() override;
    void update(float dt) override;
    void onAndroidBackPress() override;
    void makeParticle();

    // Background brightness (tint layer opacity).
    void setBackForMain();
    void setBackForGame();
    void setBackForGameOver();
    // A hit: a little brighter, then back to dark.
    void setBackForBlockTouch();
    // A break: bright, then back to dark.
    void setBackForBlockBreak();
    qx::ColorLayer* getTintLayer() const { return _tintLayer; }

    // Forgets the process-wide particle system (tests start each case afresh).
    static void resetForTesting();

protected:
    mainScene();
    ~mainScene() override;
    bool init() override;

private:
    float _checkTimer = -3.0f;
    int _slowCount = 0;
    int _goodCount = 0;
    qx::ColorLayer* _tintLayer = nullptr; // a child
    float _frameTimeSum = 0.064f;
    float _lastFrameTimes[4] = {0.016f, 0.016f, 0.016f, 0.016f};
    int _ringIndex = 0;
};
