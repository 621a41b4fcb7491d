// Seven drifting balls whose summed field (strength / squared distance) is polygonised
// every frame at ISO_LEVEL with marching cubes on an n-cell grid over [-1, 1]^3. Only the
// cells on the surface are visited: a flood fill starts at each ball's cell and walks from
// cell to face neighbour while the surface crosses the shared face. Corner values are
// computed lazily and cached for the frame.
//
// The frame: metaballs_update(step * 6.5), metaballs_polygonise(METABALL_COUNT), then the
// scene draws the triangles from the last (largest depth) to the first.
#pragma once

#include <cstdint>

#include "geometry/matrix.h"

inline constexpr int METABALL_COUNT = 7;
inline constexpr float ISO_LEVEL = 30.0f;

// Surface capacities. Indices are 16-bit, so vertices stay below 65536; a cell adds at most
// 12 vertices and 5 triangles and is added whole or not at all, so the triangle list (at
// least 5/3 of the vertex list) never fills first.
inline constexpr int METABALL_MAX_VERTICES = 20000;
inline constexpr int METABALL_MAX_TRIANGLES = 38700;

struct MetaBall {
  Vec3 position;
  Vec3 velocity;
  Vec3 target;
  uint8_t red = 0, green = 0, blue = 0;
  int32_t shininess = 0;
  int32_t specular = 0;
  float strength = 1.0f;
  float timer = 0;  // seconds of demo time until the next target
};

// Position, unit normal (or all 0) and sphere-map texture coordinates in 0..1.
struct MetaVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  float tu = 0, tv = 0;
};

// depth is the mean z of the three corners; material names the ball that shades it.
struct MetaTriangle {
  uint16_t v[3] = {};
  float depth = 0;
  int32_t material = 0;
};

// A view of the surface lists, valid from one metaballs_polygonise to the next.
struct MetaSurface {
  const MetaVertex* vertices = nullptr;
  const MetaTriangle* triangles = nullptr;
  int32_t vertex_count = 0;
  int32_t triangle_count = 0;
  bool full = false;  // the last surface outgrew the lists; what fitted is kept
};

// Marching-cubes tables (metaballs_tables.cpp). Corner k of a cube sits at offset
// METABALL_CORNERS[k]; edge e joins corners METABALL_EDGES[e][0] -> [1], from the lower to
// the higher coordinate. A cube's case has bit k set when corner k is above the level.
extern const int8_t METABALL_CORNERS[8][3];
extern const int8_t METABALL_EDGES[12][2];
// Per case, bits 0..5 set when the faces x+1, x, y+1, y, z+1, z are crossed by the surface.
extern const uint8_t METABALL_FACE_NEIGHBOURS[256];
// Per case, up to five triangles as edge numbers, ended by -1.
extern const int8_t METABALL_TRIANGLES[256][16];

// Sets up an n-cell grid (cell size 2/n): the corner value cache with its flags and the cell
// states, allocated once here. A second call replaces the grid. n outside 1..160 ends the
// process with a message.
void metaballs_init_grid(int n);

// Selects the METABALL_COUNT balls every other operation works on.
void metaballs_set_balls(MetaBall* balls);

// Puts every ball at rest at the origin with a random target in [-0.5, 0.5]^3, strength 1
// and a random timer in [0, 1], and prints its trace line.
void metaballs_init_balls();

// Moves every ball by dt: steers toward its target, limits the speed to 0.2, draws a new
// target when its timer runs out, and holds it one cell inside the box.
void metaballs_update(float dt);

// Rebuilds the surface from the walks of the first `count` balls (the field always sums all
// METABALL_COUNT balls) and sorts the triangles by ascending depth.
void metaballs_polygonise(int count);

MetaSurface metaballs_surface();
