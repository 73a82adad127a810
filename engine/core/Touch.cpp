/*
 * Builds an autoreleased touch with equal start, previous and current locations, so getDelta is
 * zero before the first moveTo.
 */
#include "engine/core/Touch.h"

namespace qx {

Touch* Touch::create(int id, Vec2 location) {
    auto* t = new Touch();
    t->_id = id;
    t->_location = t->_previous = t->_start = location;
    t->autorelease();
    return t;
}

} // namespace qx
