// Vectors and 4x4 matrices for placing the show's 3D objects.
//
// Matrix4 is row-major, m[r * 4 + c]; the rotation is the upper-left 3x3 block and the
// translation is the bottom row (elements 12..14). transform_point uses the rows as
// columns, so the usual per-object build is identity, rotate_xyz, translate, giving R*v + t.
#pragma once

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Matrix4 {
  float m[16] = {};
};

// Writes the identity into `matrix` and returns it.
Matrix4& matrix_identity(Matrix4& matrix);

// out = a x b, the ordinary row-by-column product. `out` must not alias a or b.
void matrix_multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);

void matrix_copy(Matrix4& dst, const Matrix4& src);

// matrix = matrix x T(tx, ty, tz); for the affine matrices used here that adds the
// offset to elements 12..14.
void matrix_translate(Matrix4& matrix, float tx, float ty, float tz);

// matrix = Rz(c) x Rx(a) x Ry(b) x matrix: a point is turned about y by b, then about x
// by a, then about z by c. Angles in radians.
void matrix_rotate_xyz(Matrix4& matrix, float a, float b, float c);

// out = the rotation block applied to `in`, plus the translation row. Returns out.
Vec3& transform_point(Vec3& out, const Vec3& in, const Matrix4& matrix);

// Turns `in` by three Euler angles (radians) without building a matrix.
void rotate_vector_euler(Vec3& out, const Vec3& in, float alpha, float beta, float gamma);

// The rotation of rotate_vector_euler as one 3x3 block, row-major, so that a caller turning
// many vectors by the same angles takes the sines once; rotate_vector gives the same floats.
struct EulerRotation {
  float m[9] = {};
};

EulerRotation euler_rotation(float alpha, float beta, float gamma);

void rotate_vector(Vec3& out, const Vec3& in, const EulerRotation& rotation);
