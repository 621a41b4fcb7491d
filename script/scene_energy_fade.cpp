#include "image/gtex_blend.h"
#include "script/scenes.h"
#include "script/show_data.h"

// The last second of the tunnel and the energy texture fades to black.
void scene_energy_fade(float t) {
  gtex_crossfade(back_image, black_image, back_image, static_cast<int>((t - 144) * 255));
}
