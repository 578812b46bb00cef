/*
 * Builds 4 by 4 matrices in column-major order, m[col * 4 + row], and keeps the model-view and
 * projection stacks that drawing reads. The builders write only the cells that differ from
 * identity, so they rely on the default constructor giving identity. A stack has at least one
 * matrix from construction on, which lets push, load and multiply use back() unchecked.
 */
#include "engine/core/Mat4.h"

#include <cmath>

namespace engine {

Mat4 Mat4::translation(float x, float y, float z) {
  Mat4 r;
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

Mat4 Mat4::scaling(float x, float y, float z) {
  Mat4 r;
  r.m[0] = x;
  r.m[5] = y;
  r.m[10] = z;
  return r;
}

Mat4 Mat4::rotationZ(float radians) {
  Mat4 r;
  const float c = std::cos(radians), s = std::sin(radians);
  r.m[0] = c;
  r.m[1] = s;
  r.m[4] = -s;
  r.m[5] = c;
  return r;
}

// Maps the box to -1..1 on each axis; opposite bounds must differ. With l = 0 and rt = 480, x =
// 480 becomes 480 * 2 / 480 - 1 = 1.
Mat4 Mat4::ortho(float l, float rt, float b, float t, float n, float f) {
  Mat4 r;
  r.m[0] = 2.0f / (rt - l);
  r.m[5] = 2.0f / (t - b);
  r.m[10] = -2.0f / (f - n);
  r.m[12] = -(rt + l) / (rt - l);
  r.m[13] = -(t + b) / (t - b);
  r.m[14] = -(f + n) / (f - n);
  return r;
}

Mat4 Mat4::fromAffine(const AffineTransform& t, float z) {
  Mat4 r;
  r.m[0] = t.a;
  r.m[1] = t.b;
  r.m[4] = t.c;
  r.m[5] = t.d;
  r.m[12] = t.tx;
  r.m[13] = t.ty;
  r.m[14] = z;
  return r;
}

// The product applies o first, then this matrix.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[col * 4 + k];
      r.m[col * 4 + row] = s;
    }
  return r;
}

bool Mat4::operator==(const Mat4& o) const {
  for (int i = 0; i < 16; ++i)
    if (m[i] != o.m[i]) return false;
  return true;
}

// Takes z as 0 and drops w, so it suits affine matrices, not perspective ones.
Vec2 Mat4::transformPoint(const Vec2& p) const {
  return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

MatrixStack::MatrixStack() { m_stack.emplace_back(); }

MatrixStack& MatrixStack::modelView() {
  static MatrixStack s;
  return s;
}

MatrixStack& MatrixStack::projection() {
  static MatrixStack s;
  return s;
}

void MatrixStack::resetAll() {
  for (MatrixStack* s : {&modelView(), &projection()}) {
    s->m_stack.clear();
    s->m_stack.emplace_back();
  }
}

void MatrixStack::push() { m_stack.push_back(m_stack.back()); }

void MatrixStack::pop() {
  // Keeps the bottom matrix: an extra pop does nothing.
  if (m_stack.size() > 1) m_stack.pop_back();
}

void MatrixStack::load(const Mat4& mat) { m_stack.back() = mat; }

void MatrixStack::multiply(const Mat4& mat) { m_stack.back() = m_stack.back() * mat; }

Mat4 currentMVP() { return MatrixStack::projection().top() * MatrixStack::modelView().top(); }

}  // namespace engine
