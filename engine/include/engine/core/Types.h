/*
 * Gives the engine its two-component vectors, sizes, rectangles, colours and affine transforms,
 * all passed around by value. Rectangles are built from a vector and a size, and their edge
 * getters feed the hit and overlap tests. Transforms map vectors and can be chained or inverted,
 * giving a new transform each time. Nothing here allocates or reports errors, so callers have to
 * know the edge cases.
 */
#pragma once
// Plain value types shared by the whole engine.
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  constexpr Vec2() = default;
  constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}
  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(const Vec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(const Vec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  // Exact float comparison without tolerance: results reached by different arithmetic may differ,
  // and a NaN component makes a vector unequal even to itself.
  constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }
  float length() const { return std::sqrt(x * x + y * y); }
  float distance(const Vec2& o) const { return (*this - o).length(); }
  constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
};

struct Size {
  float width = 0.0f;
  float height = 0.0f;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  constexpr bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr float getMinX() const { return origin.x; }
  constexpr float getMaxX() const { return origin.x + size.width; }
  constexpr float getMinY() const { return origin.y; }
  constexpr float getMaxY() const { return origin.y + size.height; }
  constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
  constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
  // All four edges count as inside, so a point on a border shared by two rectangles hits both. A
  // negative width or height matches no point.
  constexpr bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // Looks for a gap on either axis and negates the result. The strict comparisons make touching
  // edges intersect: x ranges 0..10 and 10..15 overlap because 10 < 10 is false.
  constexpr bool intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
  }
  constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t ar, uint8_t ag, uint8_t ab) : r(ar), g(ag), b(ab) {}
  constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};

struct Color4B {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t ar, uint8_t ag, uint8_t ab, uint8_t aa) : r(ar), g(ag), b(ab), a(aa) {}
  constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Color4F {
  float r = 0, g = 0, b = 0, a = 0;
  constexpr Color4F() = default;
  constexpr Color4F(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}
  // Maps 0..255 to 0..1, so 51 becomes 0.2. Being explicit, it keeps a byte colour from turning
  // into a float one unnoticed.
  explicit constexpr Color4F(const Color4B& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
};

// 2-D affine transform: [a c tx; b d ty; 0 0 1] applied to column vectors.
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this * o: apply o first, then this.
  AffineTransform concat(const AffineTransform& o) const {
    // Order matters: a move by 10 in x concat a scale by 2 sends x = 1 to 12, while the reverse
    // order gives 22.
    AffineTransform r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
  }
  AffineTransform inverse() const {
    const float det = a * d - b * c;
    // A zero determinant, as from a zero scale on one axis, has no inverse; identity is returned,
    // which callers cannot tell from a real result.
    if (det == 0.0f) return {};
    const float id = 1.0f / det;
    AffineTransform r;
    r.a = d * id;
    r.b = -b * id;
    r.c = -c * id;
    r.d = a * id;
    // Undoes the translation through the inverted matrix: with scale 2 and tx 10, id is 0.25 and
    // this gives -5, so 12 maps back to 12 * 0.5 - 5 = 1.
    r.tx = (c * ty - d * tx) * id;
    r.ty = (b * tx - a * ty) * id;
    return r;
  }
};

}  // namespace engine
