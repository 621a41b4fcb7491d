#include "script/scene_greetings.h"

#include <cmath>

#include "core/rand15.h"
#include "image/grid.h"
#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "image/gtex_filter.h"
#include "image/gtex_saturate.h"
#include "image/gtex_transform.h"
#include "script/scene_math.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

constexpr int STRIP_ROW = 108;

// The greetings strip on square_images[0], pulled through a rippled and wobbled grid into
// layers[0]; the pictures' alpha comes along.
void draw_strip(float t) {
  gtex_fill(square_images[0], 0);
  for (const GreetingsBlit& blit : greetings_strip(t)) {
    gtex_blit(square_images[0], pictures[PIC_GREETINGS + blit.picture], blit.x, STRIP_ROW);
  }
  grid_set_uv(grids[1], 81, 20);
  grid_ripple(grids[1], 0.02f, 2 * t, 1);
  grid_wobble(grids[1], 0.1f, 0.1f, -4 * t, 0, 20);
  grid_scale(grids[1], -2.4f, -2.4f);
  grid_draw(layers[0], grids[1], square_images[0]);
}

// Four magnifying lenses wandering over the picture, each pair passed between back_image and
// layers[4] (a lens leaves its result in both images).
void draw_lenses(float t) {
  gtex_copy(layers[4], back_image);
  gtex_lens(back_image, layers[4], static_cast<int>(75 * wide_cos(0.4 * t) + 256),
            static_cast<int>(75 * wide_sin(0.8 * t) + 144));
  gtex_lens(layers[4], back_image, static_cast<int>(85 * wide_cos(t + PI) + 256),
            static_cast<int>(65 * wide_sin(0.6 * t + 1) + 144));
  gtex_copy(back_image, layers[4]);
  gtex_lens(back_image, layers[4], static_cast<int>(65 * wide_cos(PI - 0.8 * t) + 256),
            static_cast<int>(78 * wide_sin(t) + 144));
  gtex_lens(layers[4], back_image, static_cast<int>(83 * wide_cos(t + PI) + 256),
            static_cast<int>(62 * wide_sin(2 - 0.7 * t) + 144));
  gtex_copy(back_image, layers[4]);
}

// The grain strip at a random row into layers[2].
void scroll_grain() { gtex_scroll_v(layers[2], pictures[PIC_GRAIN], rand15() % GRAIN_ROWS); }

void draw_grain(float t) {
  if (dark_grain_holds(t)) {
    scroll_grain();
    gtex_sub(back_image, layers[2]);
  }
  if (bright_grain_holds(t)) {
    scroll_grain();
    gtex_add(back_image, layers[2]);
  }
}

}  // namespace

std::array<GreetingsBlit, GREETINGS_BLITS> greetings_strip(float t) {
  const float p = 256 - (t - 81) * 100;
  std::array<GreetingsBlit, GREETINGS_BLITS> blits;
  for (int n = 0; n < GREETINGS_BLITS / 2; ++n) {
    blits[2 * n] = {n, static_cast<int>(p + 256 * n)};
    blits[2 * n + 1] = {n + 1, static_cast<int>(p + 256 * n + 256)};
  }
  return blits;
}

bool dark_grain_holds(float t) { return std::fmod(t, 4) >= 3.7; }
bool bright_grain_holds(float t) { return std::fmod(t, 7) >= 6.83; }

// The domino picture under the greetings strip, a trail, the microphone on top, four lenses
// and the grain flashes; rising out of noise over the first two seconds and fading to black
// over the last.
void scene_greetings(float t) {
  gtex_copy(back_image, pictures[PIC_DOMINO]);
  draw_strip(t);
  gtex_alpha_blend(back_image, layers[0]);
  gtex_average(back_image, layers[1], 1);
  gtex_alpha_blend(back_image, pictures[PIC_MICROPHONE]);
  draw_lenses(t);
  draw_grain(t);
  if (t < 83) {
    gtex_noise(layers[0], 255);
    gtex_crossfade(back_image, back_image, layers[0], static_cast<int>((t - 81) * 127.5));
  }
  if (t >= 112) {
    gtex_crossfade(back_image, black_image, back_image, static_cast<int>((t - 112) * 255));
  }
}
