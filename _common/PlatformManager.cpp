#include "_common/PlatformManager.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include <algorithm>

#ifndef QUILLIX_VERSION
#define QUILLIX_VERSION "1.0.0"
#endif

void PlatformManager::initGLViewSizDynamic(const qx::Size& design, const qx::Size& maximum) {
    qx::View* view = qx::Engine::getInstance()->getView();
    const qx::Size f = view->getFrameSize();
    const float longSide = std::max(f.width, f.height), shortSide = std::min(f.width, f.height);
    qx::Size d;
    if (shortSide > 0 && longSide / shortSide > design.height / design.width) {
        d.width = design.width;
        d.height = std::min(f.height * design.width / f.width, maximum.height);
    } else {
        d.width = longSide > 0 ? std::min(shortSide * design.height / longSide, maximum.width) : design.width;
        d.height = f.width > 0 ? f.height * d.width / f.width : design.height;
    }
    _design = d;
    view->setDesignResolution(d);
}

std::string PlatformManager::getAppVersion() const { return QUILLIX_VERSION; }
