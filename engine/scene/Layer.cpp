/*
 * Gives a new node the view's visible size, read once during init.
 */
#include "engine/scene/Layer.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"

namespace qx {

Layer* Layer::create() { return createWith<Layer>(); }

bool Layer::init() {
    setContentSize(Engine::getInstance()->getView()->getVisibleSize());
    return true;
}

} // namespace qx
