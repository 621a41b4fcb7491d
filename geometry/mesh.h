// The mesh record: one rigid textured object with fixed capacity, loaded once at start-up
// and transformed, sorted, projected and drawn in place every frame.
//
// MeshVertex is also the node record of the deformation grid.
#pragma once

#include <cstdint>

#include "geometry/matrix.h"

inline constexpr int MESH_MAX_VERTICES = 4096;
inline constexpr int MESH_MAX_FACES = 4096;

// One vertex: position (object, view or screen space depending on the array), texture
// coordinates as read, and those coordinates times 256 truncated toward zero.
struct MeshVertex {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
  int32_t iu = 0, iv = 0;
};
static_assert(sizeof(MeshVertex) == 28);

// One triangle: corner indices in file order, the file's edge-visibility flags (kept, not
// drawn with), and `near`, set by the depth sort when every corner is close enough to draw.
struct MeshFace {
  uint16_t a = 0, b = 0, c = 0;
  uint8_t ab = 0, bc = 0, ca = 0;
  uint8_t near = 0;
};

struct Mesh {
  char name[20] = {};
  int32_t vertex_count = 0;
  int32_t face_count = 0;
  int32_t depth_key[MESH_MAX_FACES] = {};   // per draw slot: the sort key of its face
  int32_t draw_order[MESH_MAX_FACES] = {};  // per draw slot: a face index
  MeshVertex source[MESH_MAX_VERTICES];     // as loaded, object space
  MeshVertex view[MESH_MAX_VERTICES];       // after the per-frame transform
  MeshVertex screen[MESH_MAX_VERTICES];     // per-frame projected x, y
  MeshFace faces[MESH_MAX_FACES];
  Vec3 rotation;  // radians, for matrix_rotate_xyz
  Vec3 camera_position;
  Vec3 camera_target;
  Matrix4 object_matrix;
  int32_t has_camera = 0;  // loader option: read the camera section
  int32_t has_uv = 0;      // loader option: vertex lines carry U and V
};
