#include "script/scene_flicker.h"

#include <cmath>

#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "script/scenes.h"
#include "script/show_data.h"

bool flicker_shows_peace(float t) { return std::fmod(t, 0.4) >= 0.2; }

bool flicker_shows_negative(float t) { return std::fmod(t + 0.45, 0.2) >= 0.1; }

// A frame where neither picture is due keeps whatever the previous frame left in back_image,
// so how the flicker looks depends on the frame rate.
void scene_flicker(float t) {
  if (flicker_shows_peace(t)) gtex_copy(back_image, pictures[PIC_PEACE]);
  if (flicker_shows_negative(t)) gtex_fade_negative(back_image, pictures[PIC_METABALLS], 255);
}
