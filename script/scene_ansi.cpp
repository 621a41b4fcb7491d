#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "image/gtex_saturate.h"
#include "script/scene_energy_layer.h"
#include "script/scenes.h"
#include "script/show_data.h"

// The strands dissolve into the picture over six seconds; from 222 s the picture with a
// glow of light rays added until 234 s.
void scene_ansi(float t) {
  const Image& picture = pictures[PIC_ANSI];
  if (t < 222) {
    gtex_crossfade(back_image, picture, back_image, static_cast<int>((t - 216) * 42.5));
    return;
  }
  gtex_copy(back_image, picture);
  if (t < 234) {
    gtex_copy(layers[3], picture);
    draw_radial_glow(layers[3], t);
    gtex_add(back_image, layers[3]);
  }
}
