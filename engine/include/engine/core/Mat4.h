#pragma once
// 4x4 matrix, column-major as OpenGL expects, and the projection/model-view stacks used while drawing.
#include <vector>

#include "engine/core/Types.h"

namespace engine {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 identity() { return {}; }
  static Mat4 translation(float x, float y, float z);
  static Mat4 scaling(float x, float y, float z);
  static Mat4 rotationZ(float radians);
  static Mat4 ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Mat4 fromAffine(const AffineTransform& t, float z = 0.0f);

  Mat4 operator*(const Mat4& o) const;
  bool operator==(const Mat4& o) const;
  // Transforms (x, y, z, 1) and returns x, y.
  Vec2 transformPoint(const Vec2& p) const;
};

enum class MatrixMode { ModelView, Projection };

// The two matrix stacks the draw code shares; visit() pushes and pops the model-view stack.
class MatrixStack {
 public:
  static MatrixStack& modelView();
  static MatrixStack& projection();
  static void resetAll();

  void push();
  void pop();
  void load(const Mat4& m);
  void multiply(const Mat4& m);
  const Mat4& top() const { return m_stack.back(); }
  size_t depth() const { return m_stack.size(); }

 private:
  MatrixStack();
  std::vector<Mat4> m_stack;
};

// projection * model-view, as the built-in shaders take it.
Mat4 currentMVP();

}  // namespace engine
