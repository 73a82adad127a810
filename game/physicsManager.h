#pragma once
// Configures the physics world of the main scene and receives its contacts. For now it only
// records the scene and layer it is given; the world's set-up comes with the play field.
#include "_common/Singleton.h"

namespace qx {
class Layer;
class Scene;
}

class physicsManager : public Singleton<physicsManager> {
public:
    void initScene(qx::Scene* scene) { _scene = scene; }
    void initLayer(qx::Layer* layer, int kind) { _layer = layer; _layerKind = kind; }
    qx::Scene* getScene() const { return _scene; }
    qx::Layer* getLayer() const { return _layer; }

private:
    friend class Singleton<physicsManager>;
    physicsManager() = default;
    qx::Scene* _scene = nullptr; // not owned
    qx::Layer* _layer = nullptr; // not owned
    int _layerKind = 0;
};
