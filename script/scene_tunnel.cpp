#include "image/grid.h"
#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "script/scene_math.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

// The viewer flies down the tube at 1600 units a second with a slow surge, pitches and yaws
// within 0-70 and 0-50 degrees and rolls 25 degrees a second.
void place_viewer(float t) {
  tunnel_origin.x = 0;
  tunnel_origin.y = 0;
  tunnel_origin.z = static_cast<float>(1200 * math_sin(0.5 * t) + 1600 * t);
  tunnel_angles.x = static_cast<float>((math_sin(0.8 * t + PI) + 1) * 35);
  tunnel_angles.y = static_cast<float>((math_sin(-0.7 * t) + 1) * 20 + 10 * math_cos(0.6 * t));
  tunnel_angles.z = 25 * t;
}

}  // namespace

// The textured tube in flight, shaded with depth; a flash to its negative at 133.4 s that
// returns to positive over two seconds, a fade in from white over the first two seconds, and
// from 140 s every finished frame kept in layers[3] for the energy scene.
void scene_tunnel(float t) {
  gtex_fill(back_image, 0);
  place_viewer(t);
  grid_tunnel(grids[0], tunnel_origin, tunnel_angles);
  grid_draw_shaded(back_image, grids[0], pictures[PIC_TEXTURE_1]);
  if (t >= 133.4 && t < 135.4) {
    gtex_fade_negative(back_image, back_image, static_cast<int>(255 - (t - 133.4) * 127.5));
  }
  if (t < 131.2) {
    gtex_crossfade(back_image, back_image, white_image, static_cast<int>((t - 129.2) * 127.6));
  }
  if (t >= 140) gtex_copy(layers[3], back_image);
}
