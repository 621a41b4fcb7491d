#include "geometry/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Matrix4 sample_matrix() {
  Matrix4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i * 3 % 7) - 2.5f;
  return m;
}

void expect_near(const Vec3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

}  // namespace

TEST(Matrix, IdentityAndMultiply) {
  Matrix4 id;
  EXPECT_EQ(&matrix_identity(id), &id);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(id.m[i], (i % 5 == 0) ? 1.0f : 0.0f);

  const Matrix4 a = sample_matrix();
  Matrix4 out;
  matrix_multiply(out, a, id);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], a.m[i]);

  Matrix4 b;
  for (int i = 0; i < 16; ++i) b.m[i] = static_cast<float>(i);
  matrix_multiply(out, a, b);
  // Row 1, column 2 by hand: sum over k of a[1][k] * b[k][2].
  const float expected = a.m[4] * 2 + a.m[5] * 6 + a.m[6] * 10 + a.m[7] * 14;
  EXPECT_EQ(out.m[6], expected);

  Matrix4 copy;
  matrix_copy(copy, a);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(copy.m[i], a.m[i]);
}

TEST(Matrix, TranslateTwiceAddsBothOffsets) {
  Matrix4 m;
  matrix_identity(m);
  matrix_translate(m, 1, 2, 3);
  matrix_translate(m, 10, 20, 30);
  EXPECT_EQ(m.m[12], 11.0f);
  EXPECT_EQ(m.m[13], 22.0f);
  EXPECT_EQ(m.m[14], 33.0f);
  Vec3 origin, out;
  transform_point(out, origin, m);
  expect_near(out, 11, 22, 33);
}

TEST(Matrix, RotateWithZeroAnglesLeavesTheMatrix) {
  Matrix4 m = sample_matrix();
  const Matrix4 before = m;
  matrix_rotate_xyz(m, 0, 0, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], before.m[i]);
}

TEST(Matrix, RotationOrderIsYThenXThenZ) {
  const float quarter = static_cast<float>(M_PI / 2);
  Matrix4 m;
  Vec3 out;
  // About y by a quarter turn alone: x goes to z under these element signs.
  matrix_identity(m);
  matrix_rotate_xyz(m, 0, quarter, 0);
  expect_near(transform_point(out, Vec3{1, 0, 0}, m), 0, 0, 1);
  // About x alone: y goes to -z.
  matrix_identity(m);
  matrix_rotate_xyz(m, quarter, 0, 0);
  expect_near(transform_point(out, Vec3{0, 1, 0}, m), 0, 0, -1);
  // About z alone: x goes to -y.
  matrix_identity(m);
  matrix_rotate_xyz(m, 0, 0, quarter);
  expect_near(transform_point(out, Vec3{1, 0, 0}, m), 0, -1, 0);
  // y first, then x: x -> z (by y) -> y (x turns z into y).
  matrix_identity(m);
  matrix_rotate_xyz(m, quarter, quarter, 0);
  expect_near(transform_point(out, Vec3{1, 0, 0}, m), 0, 1, 0);
  // The translation row is not rotated.
  matrix_identity(m);
  matrix_rotate_xyz(m, 0.3f, 0.2f, 0.1f);
  matrix_translate(m, 5, 6, 7);
  expect_near(transform_point(out, Vec3{}, m), 5, 6, 7);
}

TEST(Matrix, RotateVectorEuler) {
  const float quarter = static_cast<float>(M_PI / 2);
  Vec3 out;
  // beta = pi/2 sends (0, 0, 1) to (-1, 0, 0) whatever alpha and gamma are.
  for (float alpha : {0.0f, 0.7f, -2.0f}) {
    for (float gamma : {0.0f, 1.3f}) {
      rotate_vector_euler(out, Vec3{0, 0, 1}, alpha, quarter, gamma);
      expect_near(out, -1, 0, 0);
    }
  }
  rotate_vector_euler(out, Vec3{1, 2, 3}, 0, 0, 0);
  expect_near(out, 1, 2, 3);
  // Length is kept.
  rotate_vector_euler(out, Vec3{1, 2, 3}, 0.4f, -1.1f, 2.5f);
  EXPECT_NEAR(std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z), std::sqrt(14.0f), 1e-5f);
}

// The rotation block gives bit for bit the floats of the three-angle formula written out.
TEST(Matrix, EulerRotationBlockMatchesTheFormula) {
  const float angles[][3] = {{0.3f, -1.2f, 2.0f}, {3.1f, 0.01f, -0.7f}, {-2.2f, 1.5707964f, 0.4f}};
  const Vec3 inputs[] = {{1, 2, 3}, {-0.05f, 0.4f, 1}, {250, -13.5f, 0.125f}};
  for (const auto& a : angles) {
    const float sa = static_cast<float>(std::sin(double{a[0]})),
                ca = static_cast<float>(std::cos(double{a[0]}));
    const float sb = static_cast<float>(std::sin(double{a[1]})),
                cb = static_cast<float>(std::cos(double{a[1]}));
    const float sc = static_cast<float>(std::sin(double{a[2]})),
                cc = static_cast<float>(std::cos(double{a[2]}));
    for (const Vec3& v : inputs) {
      Vec3 out;
      rotate_vector_euler(out, v, a[0], a[1], a[2]);
      EXPECT_EQ(out.x, cb * cc * v.x + cb * sc * v.y - sb * v.z);
      EXPECT_EQ(out.y,
                (sa * sb * cc - ca * sc) * v.x + (sa * sb * sc + ca * cc) * v.y + sa * cb * v.z);
      EXPECT_EQ(out.z,
                (ca * sb * cc + sa * sc) * v.x + (ca * sb * sc - sa * cc) * v.y + ca * cb * v.z);
    }
  }
}
