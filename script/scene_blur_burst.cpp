#include "script/scene_blur_burst.h"

#include "image/gtex_copy.h"
#include "image/gtex_filter.h"
#include "script/scenes.h"
#include "script/show_data.h"

int blur_burst_radius(float t) { return static_cast<int>(64 - (t - 170.4) * 63); }

// The frame so far, blurred sideways with a shrinking radius.
void scene_blur_burst(float t) {
  gtex_copy(layers[0], back_image);
  gtex_blur_h(back_image, layers[0], blur_burst_radius(t));
}
