
#include "image/grid.h"
#include "image/gtex_copy.h"
#include "image/gtex_saturate.h"
#include "image/gtex_transform.h"
#include "script/scene_energy_layer.h"
#include "script/scene_math.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

// Two strips of the scrolling plate, at columns 395 and 400 and at different speeds. The
// second add carries the new strip and whatever of the first one it did not overwrite.
void draw_strips(float t) {
  const Image& plate = pictures[PIC_SCROLLY2];
  gtex_fill(layers[1], 0);
  gtex_scroll_v_strip(layers[1], plate, 395, static_cast<int>(80 * t));
  gtex_add(back_image, layers[1]);
  gtex_scroll_v_strip(layers[1], plate, 400, static_cast<int>(60 * t));
  gtex_add(back_image, layers[1]);
}

}  // namespace

// A rotozoomed, rippled texture, with two scrolling strips from 180 s. Once the energy layer
// covers the frame (after 191 s) nothing of this block can be seen, so it draws nothing: its
// strips and the negative pulse it would give the picture at 195.75-196.25 s are left out.
void scene_rotozoom(float t) {
  if (energy_replaces_picture(t)) return;
  grid_rotozoom(grids[1], 6 * math_cos(t) + 2, 2 * math_sin(t) + 10);
  grid_ripple(grids[1], 0.075f, 2 * t, 6);
  grid_draw(back_image, grids[1], pictures[PIC_TEXTURE_2]);
  if (t >= 180) draw_strips(t);
}
