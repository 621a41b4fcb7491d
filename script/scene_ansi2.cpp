#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "script/scenes.h"
#include "script/show_data.h"

// The closing picture: crossfaded in over six seconds, then still until the end of the show.
void scene_ansi2(float t) {
  const Image& picture = pictures[PIC_ANSI2];
  if (t < 234) {
    gtex_crossfade(back_image, picture, back_image, static_cast<int>((t - 228) * 42.5));
  } else {
    gtex_copy(back_image, picture);
  }
}
