#include "core/demo_clock.h"
#include "effects/metaball_shading.h"
#include "geometry/metaballs.h"
#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

// The balls drift 6.5 times as fast as the clock runs.
constexpr double METABALL_PACE = 6.5;

}  // namespace

// The balls move on by the frame's step, their surface is rebuilt and drawn lit over the
// picture; a negative flash fades back to positive over [165.1, 166.1).
void scene_metaballs(float t) {
  metaballs_update(static_cast<float>(METABALL_PACE * demo_clock.step));
  metaballs_polygonise(METABALL_COUNT);
  gtex_copy(back_image, pictures[PIC_METABALLS]);
  shade_metaball_surface(back_image.pixels, metaballs_surface(), metaballs, t,
                         pictures[PIC_EXPANDING_ENERGY].pixels);
  if (t >= 165.1 && t < 166.1) {
    gtex_fade_negative(back_image, back_image, static_cast<int>(255 - (t - 165.1) * 255));
  }
}
