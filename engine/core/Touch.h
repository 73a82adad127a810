#pragma once
// One finger (or the mouse) from touch-down to touch-up, in design points.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace qx {

class Touch : public Ref {
public:
    static Touch* create(int id, Vec2 location);
    int getId() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }
    void moveTo(Vec2 location) {
        _previous = _location;
        _location = location;
    }

private:
    Touch() = default;
    int _id = 0;
    Vec2 _location, _previous, _start;
};

} // namespace qx
