#include "script/scene_energy.h"

#include "image/grid.h"
#include "image/gtex_blend.h"
#include "script/scene_math.h"
#include "script/scenes.h"
#include "script/show_data.h"

int energy_fade_level(float t) { return static_cast<int>(255 - (t - 140) * 127.5); }

// A rotozoomed, wobbling, rippling energy texture until 144 s, crossfaded with the tunnel
// frame that block 10 keeps in layers[3]; from 144 s both sides of the fade are the tunnel.
void scene_energy(float t) {
  if (t < 144) {
    const float scale = static_cast<float>(0.6 * math_cos(t) + 2);
    const float angle = static_cast<float>(0.2 * math_sin(t) + 10);
    grid_rotozoom(grids[1], scale, angle);
    grid_wobble(grids[1], scale, angle, t, 2, 0.3f);
    grid_ripple(grids[1], 0.075f, 2 * t, 2);
    grid_draw(back_image, grids[1], pictures[PIC_EXPANDING_ENERGY]);
  }
  gtex_crossfade(back_image, back_image, layers[3], energy_fade_level(t));
}
