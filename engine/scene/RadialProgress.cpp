#include "engine/scene/RadialProgress.h"
#include "engine/base/Log.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qx {

RadialProgress* RadialProgress::create(Sprite* sprite) { return createWith<RadialProgress>(sprite); }

bool RadialProgress::init(Sprite* sprite) {
    if (!sprite) {
        QX_LOG_ERROR("render", "RadialProgress with a null sprite");
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void RadialProgress::setSprite(Sprite* sprite) {
    if (!sprite) {
        QX_LOG_ERROR("render", "RadialProgress::setSprite with null; unchanged");
        return;
    }
    _sprite = sprite;
    setContentSize(sprite->getContentSize());
}

void RadialProgress::setPercentage(float percentage) { _percentage = std::clamp(percentage, 0.f, 100.f); }

void RadialProgress::setMidpoint(const Vec2& m) { _midpoint = {std::clamp(m.x, 0.f, 1.f), std::clamp(m.y, 0.f, 1.f)}; }

void RadialProgress::setBarChangeRate(const Vec2& r) {
    _barChangeRate = {std::clamp(r.x, 0.f, 1.f), std::clamp(r.y, 0.f, 1.f)};
}

std::size_t RadialProgress::buildRadial() {
    // Worked out clockwise; a reversed sweep is the mirror image of a clockwise one around
    // the mirrored midpoint.
    const Vec2 m = _reverse ? Vec2(1.f - _midpoint.x, _midpoint.y) : _midpoint;
    const float sweep = _percentage / 100.f * 2.f * kPi;
    // The visible part is the square cut by the wedge [0, sweep] (clockwise from 12 o'clock)
    // around m. It is a fan of triangles (m, exit(a), exit(b)) between consecutive angles,
    // exact when no corner lies strictly between a and b and b - a < 180 degrees: so the
    // angles are 0, every corner, every quarter turn (the edges through a midpoint on the
    // border) and the sweep.
    float angles[10];
    std::size_t count = 0;
    angles[count++] = 0;
    for (int q = 1; q < 4; ++q)
        if (q * 0.5f * kPi < sweep) angles[count++] = q * 0.5f * kPi;
    const Vec2 corners[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (const Vec2& c : corners) {
        if ((c - m).lengthSquared() < 1e-12f) continue; // a corner under the midpoint has no direction
        float a = std::atan2(c.x - m.x, c.y - m.y);
        if (a < 0) a += 2.f * kPi;
        if (a > 0 && a < sweep) angles[count++] = a;
    }
    angles[count++] = sweep;
    // Insertion sort of at most 9 values.
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && angles[j] < angles[j - 1]; --j)
            std::swap(angles[j], angles[j - 1]);

    // Where the ray from m at angle a leaves the square (m itself when it points outwards).
    auto exitPoint = [&m](float a) {
        const Vec2 d{std::sin(a), std::cos(a)};
        const float inf = std::numeric_limits<float>::infinity();
        float tx = d.x > 1e-6f ? (1.f - m.x) / d.x : (d.x < -1e-6f ? -m.x / d.x : inf);
        float ty = d.y > 1e-6f ? (1.f - m.y) / d.y : (d.y < -1e-6f ? -m.y / d.y : inf);
        float t = std::min(tx, ty);
        if (!std::isfinite(t) || t < 0) t = 0;
        Vec2 p = m + d * t;
        return Vec2(std::clamp(p.x, 0.f, 1.f), std::clamp(p.y, 0.f, 1.f));
    };
    std::size_t n = 0;
    _points[n++] = m;
    for (std::size_t i = 0; i < count; ++i)
        _points[n++] = exitPoint(angles[i]);
    if (_reverse)
        for (std::size_t i = 0; i < n; ++i)
            _points[i].x = 1.f - _points[i].x;
    std::size_t k = 0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        _indices[k++] = 0;
        _indices[k++] = static_cast<std::uint16_t>(i);
        _indices[k++] = static_cast<std::uint16_t>(i + 1);
    }
    return k;
}

std::size_t RadialProgress::buildBar() {
    const float alpha = _percentage / 100.f;
    const Vec2 m = _reverse ? Vec2(1.f - _midpoint.x, 1.f - _midpoint.y) : _midpoint;
    // Along an axis with rate 1 the visible extent is the percentage; with rate 0 it is whole.
    const float sx = 1.f - _barChangeRate.x * (1.f - alpha);
    const float sy = 1.f - _barChangeRate.y * (1.f - alpha);
    const float x0 = m.x * (1.f - sx), y0 = m.y * (1.f - sy);
    _points[0] = {x0, y0};
    _points[1] = {x0 + sx, y0};
    _points[2] = {x0, y0 + sy};
    _points[3] = {x0 + sx, y0 + sy};
    static const std::uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    std::copy(kQuad, kQuad + 6, _indices);
    return 6;
}

void RadialProgress::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!_sprite || _percentage <= 0.f) return;
    if (_sprite->getTextureRect().size.width <= 0 || _sprite->getTextureRect().size.height <= 0) return;
    const std::size_t indexCount = _type == Type::Radial ? buildRadial() : buildBar();
    if (indexCount == 0) return;
    const std::size_t vertexCount = _type == Type::Radial ? indexCount / 3 + 2 : 4;

    const Vertex* q = _sprite->getQuad();
    const Color3B& sc = _sprite->getColor();
    const Color3B color(static_cast<std::uint8_t>(sc.r * _displayedColor.r / 255),
                        static_cast<std::uint8_t>(sc.g * _displayedColor.g / 255),
                        static_cast<std::uint8_t>(sc.b * _displayedColor.b / 255));
    const Color4B c = premultiplied(color, static_cast<std::uint8_t>(_sprite->getOpacity() * _displayedOpacity / 255));
    // The quad is a parallelogram in both position and texture space, so fractions map
    // linearly from its bottom-left corner along its two edges.
    const Vec2 p0 = q[0].position, ex = q[1].position - q[0].position, ey = q[2].position - q[0].position;
    const Tex2F t0 = q[0].texCoord;
    const Tex2F tx{q[1].texCoord.u - t0.u, q[1].texCoord.v - t0.v};
    const Tex2F ty{q[2].texCoord.u - t0.u, q[2].texCoord.v - t0.v};
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const Vec2 f = _points[i];
        _vertices[i].position = p0 + ex * f.x + ey * f.y;
        _vertices[i].texCoord = {t0.u + tx.u * f.x + ty.u * f.y, t0.v + tx.v * f.x + ty.v * f.y};
        _vertices[i].color = c;
    }
    renderer.drawTriangles(_sprite->getTexture(), _sprite->getProgram(), _sprite->getBlendFunc(), _vertices,
                           vertexCount, _indices, indexCount, transform);
}

} // namespace qx
