#include "script/scene_energy_layer.h"

#include "image/grid.h"
#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "image/gtex_filter.h"
#include "image/gtex_saturate.h"
#include "script/scene_math.h"
#include "script/scenes.h"
#include "script/show_data.h"

bool energy_replaces_picture(float t) { return t > 191; }

void draw_energy_layer(float t) {
  // The u offset moves in whole texels: the truncated value is passed on as a float.
  grid_set_uv(grids[0], static_cast<float>(static_cast<int>(10 * t)), 60 * math_sin(t));
  grid_ripple(grids[0], 0.5f, 10 * t, 2);
  grid_pinch(grids[0], static_cast<float>(20 * math_sin(0.5 * t) + 2));
  grid_draw(layers[2], grids[0], pictures[PIC_EXPANDING_ENERGY]);
  draw_radial_glow(layers[2], t);
}

void draw_radial_glow(Image layer, float t) {
  gtex_radial_zoom(layer, static_cast<int>(15 * math_cos(t) + 256),
                   static_cast<int>(29 * math_sin(1.5 * t) + 144), 0.01 * math_sin(3 * t) - 0.019);
}

// 187-191 s the layer rises from black and is added over the rotozoom; at 191 s it is added
// at full strength; 191-195 s it is shown added to itself (saturating, twice as bright);
// 195-200 s it is shown alone. Crossfading the frame with the layer right after the copy,
// when the two are equal, would change nothing to see, so it is not done.
void scene_energy_layer(float t) {
  draw_energy_layer(t);
  if (t < 191) {
    gtex_crossfade(layers[2], layers[2], black_image, static_cast<int>((t - 187) * 63.75));
  }
  if (energy_replaces_picture(t)) gtex_copy(back_image, layers[2]);
  if (t < 195) gtex_add(back_image, layers[2]);
}
