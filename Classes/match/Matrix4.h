#pragma once
// 4x4 float matrix for the ball's orientation. Elements are kept row by row (m[row * 4 + col]) and
// vectors are columns, so R * O applies O first; handed to the GL as is, the array reads as the
// transpose.

class Matrix4 {
 public:
  Matrix4() { identity(); }
  explicit Matrix4(const float src[16]) { set(src); }

  Matrix4& identity();
  Matrix4& set(const float src[16]);
  const float* get() const { return m; }
  float operator[](int index) const { return m[index]; }
  float& operator[](int index) { return m[index]; }

  // Turns by angle radians about the axis (x, y, z), after the turns already held: this = R * this.
  // The quaternion is normalised, not the axis, so an axis of length k turns by
  // 2 * atan(k * tan(angle / 2)).
  Matrix4& rotate(float angle, float x, float y, float z);

  Matrix4 operator*(const Matrix4& rhs) const;

  // Inverse by cofactors; a matrix with |determinant| <= 1e-5 becomes the identity.
  Matrix4& invertGeneral();

 private:
  float m[16];
};
