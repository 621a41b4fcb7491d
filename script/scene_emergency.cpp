#include "image/grid.h"
#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "raster/triangle.h"
#include "script/scene_math.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

constexpr int BAR_AXIS = 259;  // the column the bars grow from
constexpr int BAND_COUNT = 36;
constexpr int BAND_HEIGHT = 8;

// Blackens row y from column x0 to x1 inclusive; rows below the frame are left out.
void black_run(int y, int x0, int x1) {
  if (y >= back_image.height) return;
  uint32_t* row = back_image.pixels + y * back_image.width;
  for (int x = x0; x <= x1; ++x) row[x] = 0;
}

// A bar of `rows` rows from row `first`: to the right of the axis for a positive right length,
// to the left for a positive left length.
void bar_right(int first, int rows, int length) {
  for (int y = first; y < first + rows && length > 0; ++y)
    black_run(y, BAR_AXIS, BAR_AXIS + length - 1);
}
void bar_left(int first, int rows, int length) {
  for (int y = first; y < first + rows && length > 0; ++y)
    black_run(y, BAR_AXIS - length + 1, BAR_AXIS);
}

// Two passes of bars swinging round the middle column, band by band.
void draw_bars(float t) {
  for (int i = 0; i < BAND_COUNT; ++i) {
    const int top = BAND_HEIGHT * i;
    bar_right(top + 2, 4, static_cast<int>(24 * math_sin(2 * t + 1.2f * i)));
    bar_left(top + 3, 2, static_cast<int>(-20 * math_sin(2.4f * t + i)));
  }
  for (int i = 0; i < BAND_COUNT; ++i) {
    const int top = BAND_HEIGHT * i;
    bar_right(top + 6, 3, static_cast<int>(19 * math_cos(1.6f * i + t)));
    bar_left(top + 1, 2, static_cast<int>(-20 * math_sin(i - 1.7f * t)));
  }
}

// The blue texture swirled about three moving centres, into layers[0].
void draw_swirl(float t) {
  grid_set_uv(grids[0], 0, 0);
  grid_vortex(grids[0], t);
  grid_draw(layers[0], grids[0], pictures[PIC_BLUE]);
}

// The whole swirled layer squeezed between columns x0 and x1 as two triangles.
void draw_panel(int x0, int x1) {
  const Image& swirl = layers[0];
  draw_triangle_tex(back_image, x0, 0, 0, 0, x1, 0, 512, 0, x0, 288, 0, 288, swirl);
  draw_triangle_tex(back_image, x1, 288, 512, 288, x0, 288, 0, 288, x1, 0, 512, 0, swirl);
}

}  // namespace

// The emergency picture rising from black, a swirled panel on the left half and later on the
// right half, and black bars round the middle at full strength over everything.
void scene_emergency(float t) {
  gtex_copy(back_image, pictures[PIC_EMERGENCY]);
  if (t < 19) gtex_crossfade(back_image, back_image, black_image, static_cast<int>((t - 18) * 255));
  if (t >= 20 && t < 26.5) {
    draw_swirl(t);
    draw_panel(0, 257);
  }
  if (t >= 26.5) {
    draw_swirl(t);
    draw_panel(260, 512);
  }
  draw_bars(t);
}
