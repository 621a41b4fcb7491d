#include "geometry/mesh_pipeline.h"

#include <climits>
#include <cmath>
#include <utility>

#include "raster/triangle.h"

namespace {

// Truncates a depth sum toward zero; sums outside the int range (only from broken
// geometry) become the nearest end of it, and not-a-number the farthest.
int32_t depth_key_of(float sum) {
  if (sum >= 2147483648.0f) return INT_MAX;
  if (!(sum >= -2147483648.0f)) return INT_MIN;
  return static_cast<int32_t>(sum);
}

// Hoare's partition with the first key as pivot, for descending keys; draw_order moves
// with its key. Returns the last slot of the left part (always below hi).
int partition(int32_t* key, int32_t* order, int lo, int hi) {
  const int32_t pivot = key[lo];
  int i = lo - 1;
  int j = hi + 1;
  for (;;) {
    do --j;
    while (key[j] < pivot);
    do ++i;
    while (key[i] > pivot);
    if (i >= j) return j;
    std::swap(key[i], key[j]);
    std::swap(order[i], order[j]);
  }
}

// Recurses into the left part and loops over the right one.
void quicksort(int32_t* key, int32_t* order, int lo, int hi) {
  while (lo < hi) {
    const int p = partition(key, order, lo, hi);
    quicksort(key, order, lo, p);
    lo = p + 1;
  }
}

bool on_screen(const MeshVertex& v) {
  return v.z > 0.0f && std::fabs(v.x) <= MESH_SCREEN_LIMIT && std::fabs(v.y) <= MESH_SCREEN_LIMIT;
}

// Planar texture coordinate: clamped to 0..255 whatever the texture size (not-a-number
// gives 0), then truncated; the filler wraps with the texture's own masks.
int32_t planar_texel(float value) {
  if (!(value >= 0.0f)) return 0;
  if (value > 255.0f) return 255;
  return static_cast<int32_t>(value);
}

// Draws the faces slot by slot from the farthest; a face is drawn when it is near, all its
// corners project in front of the eye and within the screen limit, and its truncated
// screen area is negative. `texel(index, u, v)` gives a corner's texture coordinates.
template <typename Texel>
void draw_faces(Image dest, const Mesh& mesh, Image tex, Texel texel) {
  for (int slot = mesh.face_count - 1; slot >= 0; --slot) {
    const MeshFace& face = mesh.faces[mesh.draw_order[slot]];
    if (face.near != 1) continue;
    const MeshVertex& a = mesh.screen[face.a];
    const MeshVertex& b = mesh.screen[face.b];
    const MeshVertex& c = mesh.screen[face.c];
    if (!on_screen(a) || !on_screen(b) || !on_screen(c)) continue;
    const float area = (a.y - c.y) * (b.x - a.x) - (b.y - a.y) * (a.x - c.x);
    if (static_cast<int32_t>(area) >= 0) continue;  // back-facing, or edge-on after truncation
    int32_t ua, va, ub, vb, uc, vc;
    texel(face.a, ua, va);
    texel(face.b, ub, vb);
    texel(face.c, uc, vc);
    draw_triangle_tex_wrap(dest, static_cast<int>(a.x), static_cast<int>(a.y), ua, va,
                           static_cast<int>(b.x), static_cast<int>(b.y), ub, vb,
                           static_cast<int>(c.x), static_cast<int>(c.y), uc, vc, tex);
  }
}

}  // namespace

void mesh_transform(Mesh& mesh, float tx, float ty, float tz) {
  matrix_identity(mesh.object_matrix);
  matrix_rotate_xyz(mesh.object_matrix, mesh.rotation.x, mesh.rotation.y, mesh.rotation.z);
  matrix_translate(mesh.object_matrix, tx, ty, tz);
  for (int i = 0; i < mesh.vertex_count; ++i) {
    const MeshVertex& in = mesh.source[i];
    Vec3 out;
    transform_point(out, Vec3{in.x, in.y, in.z}, mesh.object_matrix);
    mesh.view[i].x = out.x;
    mesh.view[i].y = out.y;
    mesh.view[i].z = out.z;
  }
}

void mesh_depth_sort(Mesh& mesh) {
  for (int f = 0; f < mesh.face_count; ++f) {
    MeshFace& face = mesh.faces[f];
    const float za = mesh.view[face.a].z;
    const float zb = mesh.view[face.b].z;
    const float zc = mesh.view[face.c].z;
    mesh.draw_order[f] = f;
    mesh.depth_key[f] = depth_key_of(zc + zb + za);
    const bool near = za <= NEAR_DEPTH_LIMIT && zb <= NEAR_DEPTH_LIMIT && zc <= NEAR_DEPTH_LIMIT;
    face.near = near ? 1 : 0;
  }
  quicksort(mesh.depth_key, mesh.draw_order, 0, mesh.face_count - 1);
}

void mesh_project(Mesh& mesh, int cx, int cy, float k) {
  const float centre_x = static_cast<float>(cx);
  const float centre_y = static_cast<float>(cy);
  for (int i = 0; i < mesh.vertex_count; ++i) {
    const MeshVertex& v = mesh.view[i];
    MeshVertex& s = mesh.screen[i];
    s.z = PROJECTION_DISTANCE - k * v.z;
    if (s.z > 0.0f) {
      const float scale = PROJECTION_DISTANCE / s.z;
      s.x = centre_x + (k * v.x) * scale;
      s.y = centre_y + (k * v.y) * scale;
    } else {
      s.x = centre_x;
      s.y = centre_y;
    }
  }
}

void mesh_draw_textured(Image dest, const Mesh& mesh, Image tex) {
  draw_faces(dest, mesh, tex, [&mesh](int index, int32_t& u, int32_t& v) {
    u = mesh.source[index].iu;
    v = mesh.source[index].iv;
  });
}

void mesh_draw_planar_mapped(Image dest, const Mesh& mesh, Image tex) {
  const float centre_u = static_cast<float>(tex.width >> 1);
  const float centre_v = static_cast<float>(tex.height >> 1);
  draw_faces(dest, mesh, tex, [&](int index, int32_t& u, int32_t& v) {
    u = planar_texel(mesh.view[index].x * 0.5f + centre_u);
    v = planar_texel(mesh.view[index].y * 0.5f + centre_v);
  });
}
