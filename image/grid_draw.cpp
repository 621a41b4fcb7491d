// The two grid renderers: every 8x8 cell as two texture-mapped triangles, cells visited
// columns outer, rows inner, so the fillers see the same sequence of triangles as the show.
#include "image/grid.h"
#include "raster/triangle.h"

namespace {

// A node as the fillers take it: screen position and texture coordinates truncated toward
// zero, and the shade turned into the darkening 255 - trunc(shade).
struct Corner {
  int x, y, u, v, dark;
};

Corner corner(const MeshVertex& node, int x, int y) {
  return {x, y, static_cast<int>(node.u), static_cast<int>(node.v), 255 - static_cast<int>(node.z)};
}

// Hands every cell's corners to draw_cell(tl, tr, bl, br). Going down a column, a cell's
// bottom corners are the next cell's top ones, so each node is converted once per column.
template <typename DrawCell>
void for_each_cell(Grid grid, DrawCell draw_cell) {
  for (int i = 0; i + 1 < grid.cols; ++i) {
    const int x = i * GRID_SPACING;
    const MeshVertex* left = grid.nodes + i;
    Corner tl = corner(left[0], x, 0);
    Corner tr = corner(left[1], x + GRID_SPACING, 0);
    for (int j = 0; j + 1 < grid.rows; ++j) {
      const int y = (j + 1) * GRID_SPACING;
      const MeshVertex* below = left + (j + 1) * grid.cols;
      const Corner bl = corner(below[0], x, y);
      const Corner br = corner(below[1], x + GRID_SPACING, y);
      draw_cell(tl, tr, bl, br);
      tl = bl;
      tr = br;
    }
  }
}

}  // namespace

// Triangles (TL, BL, BR) then (TL, TR, BR), as (x, y, u, v) in that order.
void grid_draw(Image dst, Grid grid, Image texture) {
  for_each_cell(grid, [&](const Corner& tl, const Corner& tr, const Corner& bl, const Corner& br) {
    draw_triangle_tex_wrap(dst, tl.x, tl.y, tl.u, tl.v, bl.x, bl.y, bl.u, bl.v, br.x, br.y, br.u,
                           br.v, texture);
    draw_triangle_tex_wrap(dst, tl.x, tl.y, tl.u, tl.v, tr.x, tr.y, tr.u, tr.v, br.x, br.y, br.u,
                           br.v, texture);
  });
}

// The same triangles at depth 0, each corner shaded by its darkening.
void grid_draw_shaded(Image dst, Grid grid, Image texture) {
  const auto vertex = [](const Corner& p) {
    return ShadedVertex{.x = p.x, .y = p.y, .z = 0, .u = p.u, .v = p.v, .shade = p.dark};
  };
  const auto triangle = [&](const Corner& a, const Corner& b, const Corner& c) {
    draw_triangle_tex_shaded_z(dst, texture, vertex(a), vertex(b), vertex(c));
  };
  for_each_cell(grid, [&](const Corner& tl, const Corner& tr, const Corner& bl, const Corner& br) {
    triangle(tl, bl, br);
    triangle(tl, tr, br);
  });
}
