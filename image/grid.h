// The deformation grid: a coarse lattice of texture coordinates, one node every 8 pixels,
// set by a generator, bent by modifiers and drawn as two textured triangles per 8x8 cell.
// The expensive formulas (roots, sines, an arctangent, a ray-tube intersection) run only at
// the nodes; the fillers interpolate linearly in between.
//
// The node is the mesh's MeshVertex record: z holds the node's shade, u and v its texture
// coordinates in texels; the other fields are not touched.
#pragma once

#include <cstdint>

#include "geometry/mesh.h"
#include "image/gtex.h"

// Node (i, j) is nodes[j * cols + i] and is drawn at screen position (8i, 8j).
struct Grid {
  MeshVertex* nodes = nullptr;
  int32_t cols = 0;
  int32_t rows = 0;
  int32_t cells = 0;  // width * height given to grid_create; no routine reads it
};

// Pixels between neighbouring nodes.
inline constexpr int GRID_SPACING = 8;

// A grid covering width x height pixels: (width >> 3) + 1 columns, (height >> 3) + 1 rows.
// Allocated once and kept for the life of the process; nodes start zeroed. A size below 1
// or an allocation failure ends the process with a message.
Grid grid_create(int width, int height);

// Generator: spreads 256 texels once over the grid, offset by (u_start, v_start); shade 63.
void grid_set_uv(Grid grid, float u_start, float v_start);

// Generator: a rotated and zoomed plane; leaves the shades as they are.
void grid_rotozoom(Grid grid, float scale, float angle);

// Generator: casts one ray per node from `origin` (x, y, z) turned by `angles` (x, y, z in
// degrees) into a tube of radius 512 along z; u runs along the tube, v around it, and the
// shade falls with the hit distance.
void grid_tunnel(Grid grid, MeshVertex origin, MeshVertex angles);

// Modifier: u += i * a, v += j * b.
void grid_scale(Grid grid, float a, float b);

// Modifier: pushes nodes away from the grid centre by a cosine ring pattern.
void grid_ripple(Grid grid, float freq, float phase, float amp);

// Modifier: u += amp * sin(i * fa + pa), v += amp * sin(j * fb + pb).
void grid_wobble(Grid grid, float fa, float fb, float pa, float pb, float amp);

// Modifier: pulls nodes towards (positive strength) the grid centre, more with distance.
void grid_pinch(Grid grid, float strength);

// A swirl centre in grid units.
struct SwirlCentre {
  float x = 0, y = 0;
};

// The three swirl centres of grid_vortex at time t.
void grid_vortex_centres(float t, SwirlCentre (&centres)[3]);

// Adds the pull of the three centres, turned by the angle t and falling off with the square
// of the distance. A node lying exactly on a centre gets no pull from that centre.
void grid_swirl(Grid grid, const SwirlCentre (&centres)[3], float t);

// Modifier: grid_swirl about the three moving centres of time t.
void grid_vortex(Grid grid, float t);

// Draws every cell as two wrapped affine texture triangles into dst (a viewport-sized
// image). The last node column and row are never cell origins.
void grid_draw(Image dst, Grid grid, Image texture);

// As grid_draw through the depth-tested filler, each corner darkened by 255 - its shade.
void grid_draw_shaded(Image dst, Grid grid, Image texture);
