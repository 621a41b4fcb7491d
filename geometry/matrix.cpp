#include "geometry/matrix.h"

#include "core/mathlib.h"

namespace {

// Sines are computed in double; the show stores them as floats.
float sine(float angle) { return static_cast<float>(math_sin(static_cast<double>(angle))); }
float cosine(float angle) { return static_cast<float>(math_cos(static_cast<double>(angle))); }

// A rotation's elements over the identity: {index, value} pairs for the four changed cells.
Matrix4 rotation(const int (&cells)[4], float angle) {
  const float s = sine(angle);
  const float co = cosine(angle);
  Matrix4 r;
  matrix_identity(r);
  r.m[cells[0]] = co;
  r.m[cells[1]] = s;
  r.m[cells[2]] = -s;
  r.m[cells[3]] = co;
  return r;
}

// matrix = left x matrix, through a scratch product.
void premultiply(Matrix4& matrix, const Matrix4& left) {
  Matrix4 product;
  matrix_multiply(product, left, matrix);
  matrix = product;
}

}  // namespace

Matrix4& matrix_identity(Matrix4& matrix) {
  matrix = Matrix4{};
  matrix.m[0] = matrix.m[5] = matrix.m[10] = matrix.m[15] = 1.0f;
  return matrix;
}

void matrix_multiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r * 4 + c] = a.m[r * 4 + 0] * b.m[0 * 4 + c] + a.m[r * 4 + 1] * b.m[1 * 4 + c] +
                         a.m[r * 4 + 2] * b.m[2 * 4 + c] + a.m[r * 4 + 3] * b.m[3 * 4 + c];
    }
  }
}

void matrix_copy(Matrix4& dst, const Matrix4& src) { dst = src; }

void matrix_translate(Matrix4& matrix, float tx, float ty, float tz) {
  Matrix4 translation;
  matrix_identity(translation);
  translation.m[12] = tx;
  translation.m[13] = ty;
  translation.m[14] = tz;
  Matrix4 product;
  matrix_multiply(product, matrix, translation);
  matrix = product;
}

void matrix_rotate_xyz(Matrix4& matrix, float a, float b, float c) {
  // The cells each rotation changes, in the order cos, sin, -sin, cos.
  premultiply(matrix, rotation({0, 8, 2, 10}, b));  // Ry: 0 = co, 2 = -s, 8 = s, 10 = co
  premultiply(matrix, rotation({5, 6, 9, 10}, a));  // Rx: 5 = co, 6 = s, 9 = -s, 10 = co
  premultiply(matrix, rotation({0, 1, 4, 5}, c));   // Rz: 0 = co, 1 = s, 4 = -s, 5 = co
}

Vec3& transform_point(Vec3& out, const Vec3& in, const Matrix4& matrix) {
  const float* m = matrix.m;
  out.x = m[0] * in.x + m[1] * in.y + m[2] * in.z + m[12];
  out.y = m[4] * in.x + m[5] * in.y + m[6] * in.z + m[13];
  out.z = m[8] * in.x + m[9] * in.y + m[10] * in.z + m[14];
  return out;
}

EulerRotation euler_rotation(float alpha, float beta, float gamma) {
  const float sa = sine(alpha), ca = cosine(alpha);
  const float sb = sine(beta), cb = cosine(beta);
  const float sc = sine(gamma), cc = cosine(gamma);
  return {{cb * cc, cb * sc, -sb,                                      // x row
           sa * sb * cc - ca * sc, sa * sb * sc + ca * cc, sa * cb,    // y row
           ca * sb * cc + sa * sc, ca * sb * sc - sa * cc, ca * cb}};  // z row
}

void rotate_vector(Vec3& out, const Vec3& in, const EulerRotation& rotation) {
  const float* m = rotation.m;
  const float x = in.x, y = in.y, z = in.z;
  out.x = m[0] * x + m[1] * y + m[2] * z;
  out.y = m[3] * x + m[4] * y + m[5] * z;
  out.z = m[6] * x + m[7] * y + m[8] * z;
}

void rotate_vector_euler(Vec3& out, const Vec3& in, float alpha, float beta, float gamma) {
  rotate_vector(out, in, euler_rotation(alpha, beta, gamma));
}
