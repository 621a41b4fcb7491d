#include "script/scene_flashes.h"

#include "image/gtex_copy.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

// The last entry is the end of the block, so flash_images[9] never shows.
constexpr float FLASH_TIMES[] = {127.555f, 127.706f, 127.832f, 128.249f, 128.48f,
                                 128.592f, 128.708f, 128.83f,  129.037f, 129.318f};

}  // namespace

std::span<const float> flash_times() { return FLASH_TIMES; }

int flash_shown(float t) {
  int shown = -1;
  for (int k = 0; k < static_cast<int>(std::size(FLASH_TIMES)); ++k) {
    if (t >= FLASH_TIMES[k]) shown = k;
  }
  return shown;
}

// White, black, then the seven text pictures, each replacing the whole frame on its beat.
void scene_flashes(float t) {
  const int shown = flash_shown(t);
  if (shown >= 0) {
    gtex_copy(back_image, flash_images[shown]);
  } else {
    gtex_fill(back_image, 0);
  }
}
