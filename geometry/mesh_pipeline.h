// The per-frame mesh pipeline: transform, back-to-front face sort, projection and textured
// drawing through the wrapping affine filler. Everything works in place in the Mesh record;
// the painter's order alone hides surfaces (no depth buffer, no lighting).
//
// View space: x to the right, y down the screen, z toward the viewer (larger z is nearer).
// The frame, in order: mesh_transform, mesh_depth_sort and mesh_project (either order),
// then one or both draws.
#pragma once

#include "core/image.h"
#include "geometry/mesh.h"

// The eye sits at view z = PROJECTION_DISTANCE / k for a projection scale k.
inline constexpr float PROJECTION_DISTANCE = 128.0f;
// Faces with any corner beyond this view z are too near to draw.
inline constexpr float NEAR_DEPTH_LIMIT = 356.0f;
// Faces with a projected corner further than this from the screen origin are not drawn:
// it keeps the integer corners and the filler's 16.16 edge steps in range.
inline constexpr float MESH_SCREEN_LIMIT = 8192.0f;

// Builds object_matrix from `rotation` and the translation, then writes x, y, z of every
// view vertex: the source vertex turned and moved by that matrix.
void mesh_transform(Mesh& mesh, float tx, float ty, float tz);

// Resets draw_order, computes each face's depth key (the truncated sum of its corners'
// view z) and near flag, and sorts the slots by key, largest (nearest) first.
void mesh_depth_sort(Mesh& mesh);

// Projects every view vertex to screen x, y around the centre (cx, cy) with scale k.
// screen z is set to PROJECTION_DISTANCE - k * view z: positive in front of the eye; a
// vertex at or behind the eye gets z <= 0 and screen x, y = (cx, cy), and its faces are
// not drawn.
void mesh_project(Mesh& mesh, int cx, int cy, float k);

// Draws the near, front-facing faces farthest first with the file's texture coordinates.
// The destination is addressed with the viewport width as row pitch.
void mesh_draw_textured(Image dest, const Mesh& mesh, Image tex);

// As mesh_draw_textured, but each corner's texture coordinates come from its view x, y
// (half scale, centred on the texture, clamped to 0..255).
void mesh_draw_planar_mapped(Image dest, const Mesh& mesh, Image tex);
