/*
 * Plain value types with public fields, passed and returned by value, on which geometry and colour
 * code builds. Most operations are constexpr and work on the fields directly, without checking for
 * zero divisors or negative sizes. Transforms act on Vec2 points and are chained with operator*,
 * where the order matters. Comparisons are exact, field by field, so computed floats that differ
 * by rounding are unequal.
 */
#pragma once
// Value types of the engine: points, sizes, rectangles, colours, 2D affine transforms.
// Units are design points; y grows upwards; angles are degrees clockwise unless named otherwise.
#include <cmath>
#include <cstdint>

namespace qx {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    // Enough for comparing distances, without the square root: (3, 4) gives 25 where length()
    // gives 5.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(Vec2 o) const { return (*this - o).length(); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // The z part of the 3D cross product. It is positive when o lies counter-clockwise from this
    // vector: (1, 0) with (0, 1) gives 1, swapped it gives -1, and parallel vectors give 0.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    Vec2 normalized() const {
        float l = length();
        // A zero vector has no direction and stays zero instead of dividing by 0.
        return l > 0 ? Vec2{x / l, y / l} : Vec2{};
    }
    // Angle in radians from the +x axis, counter-clockwise.
    float angleRadians() const { return std::atan2(y, x); }
    static constexpr Vec2 zero() { return {0, 0}; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: x axis cross y axis gives (0, 0, 1), and swapping the operands flips the sign.
    constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// With y upwards and sizes of at least 0, origin is the lower left corner. The getters derive the
// far edges and the middle from it: origin 10 and width 4 give 10, 12 and 14. A negative size
// would put max below min, and containsPoint would then reject every point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;
    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges included, as a touch on the border belongs to the rectangle.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Tests for a gap on either axis and negates it. The comparisons are strict, so rectangles
        // that only touch do intersect: one ending at x = 10 meets one starting at x = 10 if their
        // y ranges also meet.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // Smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const;
};

struct Color3B {
    // Defaults to white, as do the other colour types, which are also opaque by default.
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, std::uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps 0..255 to 0..1, so 255 becomes 1 and 51 becomes 0.2. It is explicit so that a change of
    // scale shows at the call.
    constexpr explicit Color4F(Color4B c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    constexpr bool operator==(const Color4F&) const = default;
    Color4B toColor4B() const;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    // (a, b) is where the x axis goes, (c, d) where the y axis goes, and (tx, ty) where the origin
    // goes. The defaults leave points unchanged.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this * o): apply o first, then this.
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        // Order example: a move by 10 times a scale by 2 has a = 2 and tx = 10, so x = 1 lands on
        // 12. The other way round tx is 20 and x = 1 lands on 22.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverse() const;
    Rect applyToRect(const Rect& r) const;
    constexpr bool operator==(const AffineTransform&) const = default;
};

inline constexpr float kPi = 3.14159265358979323846f;
// These two change only the unit, not the direction: 180 degrees become kPi. A clockwise angle
// must also be negated before it is compared with the counter-clockwise Vec2::angleRadians().
constexpr float degreesToRadians(float d) { return d * kPi / 180.f; }
constexpr float radiansToDegrees(float r) { return r * 180.f / kPi; }

} // namespace qx
