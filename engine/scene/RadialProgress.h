#pragma once
// Shows part of a sprite as progress: a radial sweep (clockwise from 12 o'clock around the
// midpoint, counter-clockwise when reversed) or a bar.
//
// The node's content size is the sprite's; the sprite is owned, not a child, and is drawn
// through this node (its texture rect, blend and colour, times this node's displayed colour
// and opacity). Midpoint and bar change rate are fractions of the sprite's quad.
// Bar: the visible part grows from the midpoint along the axes whose change rate is 1
// (default rate (1, 0): horizontal; midpoint (0, y) grows from the left, (1, y) from the
// right; reversed mirrors the midpoint).
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace qx {

class RadialProgress : public Node {
public:
    enum class Type { Radial, Bar };

    // Null with one error line for a null sprite. Starts at 0 %, radial, midpoint (0.5, 0.5).
    static RadialProgress* create(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite.get(); }
    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    // Clamped to [0, 100].
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    void setReverseDirection(bool reverse) { _reverse = reverse; }
    bool isReverseDirection() const { return _reverse; }
    // Clamped to [0, 1] on both axes.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _barChangeRate; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    RadialProgress() = default;
    using Node::init;
    bool init(Sprite* sprite);

private:
    // Fills _points with the shape in [0,1]^2 quad fractions; returns the index count.
    std::size_t buildRadial();
    std::size_t buildBar();
    RefPtr<Sprite> _sprite;
    Type _type = Type::Radial;
    float _percentage = 0;
    bool _reverse = false;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1, 0};
    // Radial: the midpoint and up to 9 points on the border.
    Vec2 _points[10];
    std::uint16_t _indices[24];
    Vertex _vertices[10];
};

} // namespace qx
