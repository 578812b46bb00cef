/*
 * Does the matrix arithmetic behind an orientation built up turn by turn. rotate makes a
 * quaternion from axis and angle, expands it to a matrix and multiplies it onto the left of the
 * one held, while invertGeneral works for any matrix that is not close to singular. Both build
 * their result in a separate array before overwriting m.
 */
#include "match/Matrix4.h"

#include <cmath>
#include <cstring>

Matrix4& Matrix4::identity() {
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(m, kIdentity, sizeof m);
  return *this;
}

Matrix4& Matrix4::set(const float src[16]) {
  std::memcpy(m, src, sizeof m);
  return *this;
}

Matrix4& Matrix4::rotate(float angle, float x, float y, float z) {
  const float s = std::sin(angle * 0.5f);
  float qx = x * s, qy = y * s, qz = z * s, qw = std::cos(angle * 0.5f);
  const float len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  // Only a zero axis with a half turn gets here; it has no direction to turn about.
  if (len <= 0.0f) return *this;
  qx /= len, qy /= len, qz /= len, qw /= len;

  // The constructor makes r the identity, so the last row and column need no writing. A quarter
  // turn about (0, 0, 1) has qz = qw = 0.7071, giving m[0] = 0, m[1] = -1 and m[4] = 1, which
  // carries x onto y.
  Matrix4 r;
  r.m[0] = 1 - 2 * (qy * qy + qz * qz);
  r.m[1] = 2 * (qx * qy - qz * qw);
  r.m[2] = 2 * (qx * qz + qy * qw);
  r.m[4] = 2 * (qx * qy + qz * qw);
  r.m[5] = 1 - 2 * (qx * qx + qz * qz);
  r.m[6] = 2 * (qy * qz - qx * qw);
  r.m[8] = 2 * (qx * qz - qy * qw);
  r.m[9] = 2 * (qy * qz + qx * qw);
  r.m[10] = 1 - 2 * (qx * qx + qy * qy);
  *this = r * *this;
  return *this;
}

Matrix4 Matrix4::operator*(const Matrix4& rhs) const {
  // A separate result lets rotate assign the product to one of its own operands.
  Matrix4 out;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[row * 4 + k] * rhs.m[k * 4 + col];
      out.m[row * 4 + col] = sum;
    }
  return out;
}

Matrix4& Matrix4::invertGeneral() {
  // 2x2 sub-determinants of the lower two rows and of the upper two rows.
  const float s0 = m[0] * m[5] - m[4] * m[1];
  // The s values come from rows 0 and 1, the c values from rows 2 and 3. Each s is paired in the
  // determinant with the c of the two other columns: s0 uses columns 0 and 1, c5 columns 2 and 3.
  const float s1 = m[0] * m[6] - m[4] * m[2];
  const float s2 = m[0] * m[7] - m[4] * m[3];
  const float s3 = m[1] * m[6] - m[5] * m[2];
  const float s4 = m[1] * m[7] - m[5] * m[3];
  const float s5 = m[2] * m[7] - m[6] * m[3];
  const float c5 = m[10] * m[15] - m[14] * m[11];
  const float c4 = m[9] * m[15] - m[13] * m[11];
  const float c3 = m[9] * m[14] - m[13] * m[10];
  const float c2 = m[8] * m[15] - m[12] * m[11];
  const float c1 = m[8] * m[14] - m[12] * m[10];
  const float c0 = m[8] * m[13] - m[12] * m[9];

  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // A rotation has determinant 1 and passes easily. A uniform scale of 0.02 with m[15] = 1 has
  // 0.000008 and yields the identity, not its inverse.
  if (std::fabs(det) <= 1e-5f) return identity();
  const float inv = 1.0f / det;

  // Every element reads several old ones, so writing straight into m would spoil the later ones.
  float r[16];
  r[0] = (m[5] * c5 - m[6] * c4 + m[7] * c3) * inv;
  r[1] = (-m[1] * c5 + m[2] * c4 - m[3] * c3) * inv;
  r[2] = (m[13] * s5 - m[14] * s4 + m[15] * s3) * inv;
  r[3] = (-m[9] * s5 + m[10] * s4 - m[11] * s3) * inv;
  r[4] = (-m[4] * c5 + m[6] * c2 - m[7] * c1) * inv;
  r[5] = (m[0] * c5 - m[2] * c2 + m[3] * c1) * inv;
  r[6] = (-m[12] * s5 + m[14] * s2 - m[15] * s1) * inv;
  r[7] = (m[8] * s5 - m[10] * s2 + m[11] * s1) * inv;
  r[8] = (m[4] * c4 - m[5] * c2 + m[7] * c0) * inv;
  r[9] = (-m[0] * c4 + m[1] * c2 - m[3] * c0) * inv;
  r[10] = (m[12] * s4 - m[13] * s2 + m[15] * s0) * inv;
  r[11] = (-m[8] * s4 + m[9] * s2 - m[11] * s0) * inv;
  r[12] = (-m[4] * c3 + m[5] * c1 - m[6] * c0) * inv;
  r[13] = (m[0] * c3 - m[1] * c1 + m[2] * c0) * inv;
  r[14] = (-m[12] * s3 + m[13] * s1 - m[14] * s0) * inv;
  r[15] = (m[8] * s3 - m[9] * s1 + m[10] * s0) * inv;
  return set(r);
}
