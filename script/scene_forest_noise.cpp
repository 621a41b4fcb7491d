#include "image/gtex_blend.h"
#include "image/gtex_transform.h"
#include "script/scenes.h"
#include "script/show_data.h"

// The forest clip sinks into grey noise over two seconds, drawn over block 4's frame.
void scene_forest_noise(float t) {
  gtex_noise(layers[0], 255);
  gtex_crossfade(back_image, back_image, layers[0], static_cast<int>(255 - (t - 79) * 127.5));
}
