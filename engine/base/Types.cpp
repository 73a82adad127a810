/*
 * Rectangle, colour and 2D affine transform arithmetic; both rectangle functions build their
 * result from the extreme edges of what goes in.
 */
#include "engine/base/Types.h"
#include <algorithm>

namespace qx {

Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

Color4B Color4F::toColor4B() const {
    // Adding 0.5 before the truncating cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    auto q = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {q(r), q(g), q(b), q(a)};
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A zero determinant, as from a scale of 0, has no inverse; identity avoids the division.
    if (det == 0) return identity();
    float id = 1.f / det;
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // Rotation can make any corner the extreme one, so all four are compared.
    Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                 apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace qx
