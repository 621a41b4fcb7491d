#include "script/scene_sphere.h"

#include "geometry/mesh_pipeline.h"
#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "image/gtex_filter.h"
#include "image/gtex_saturate.h"
#include "image/gtex_transform.h"
#include "raster/line.h"
#include "script/scene_math.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

// The sphere layer starts pure blue; what is still this colour after drawing is left out when
// the layer is keyed over the picture.
constexpr uint32_t KEY_BLUE = 0x000000FF;

// A caption that fades in over two seconds from `start`, holds for two and fades out over two.
void draw_caption(Image caption, float t, int start) {
  if (t >= start && t < start + 2) {
    gtex_alpha_fade(back_image, caption, static_cast<int>((t - start) * 127.5));
  } else if (t >= start + 2 && t < start + 4) {
    gtex_alpha_blend(back_image, caption);
  } else if (t >= start + 4 && t < start + 6) {
    gtex_alpha_fade(back_image, caption, static_cast<int>(255 - (t - (start + 4)) * 127.5));
  }
}

}  // namespace

Vec3 sphere_angles(float t) {
  float a = static_cast<float>(10 * math_sin(0.02 * t));
  if (t >= 149 && t < 153) a -= t - 149;
  if (t >= 157.5) a = static_cast<float>(a - (t - 157.9));
  const float b = static_cast<float>(8 * math_sin(0.03 * t) + t);
  return {a, b, 0};
}

// The shaken picture with its captions, the sphere keyed over it on a blue fill, and a second
// copy of the sphere smeared outward from its centre into rays and added as a glow.
void scene_sphere(float t) {
  gtex_jitter_x(back_image, pictures[PIC_BG4], 1);
  draw_caption(pictures[PIC_LIGHTBALL_TEXTS], t, 147);
  draw_caption(pictures[PIC_LIGHTBALL_TEXTS + 1], t, 153);

  gtex_fill(layers[0], KEY_BLUE);
  gtex_fill(layers[1], 0);
  Mesh& sphere = sphere_mesh;
  sphere.rotation = sphere_angles(t);
  mesh_transform(sphere, 0, 0, 20 * math_sin(t) - 20);
  mesh_depth_sort(sphere);
  const int cx = 256 + static_cast<int>(100 * math_cos(0.8 * t));
  const int cy = 144 + static_cast<int>(40 * math_sin(t));
  mesh_project(sphere, cx, cy, 0.4f);
  mesh_draw_textured(layers[0], sphere, pictures[PIC_TEXTURE_1]);
  mesh_draw_textured(layers[1], sphere, pictures[PIC_TEXTURE_2]);
  gtex_radial_zoom(layers[1], cx, cy, -0.017);

  gtex_copy_key(back_image, layers[0], KEY_BLUE);
  gtex_add(back_image, layers[1]);
  // The bottom row and the right column, which the jitter never writes, in black. The line
  // drawer leaves out its end point, so the column's line runs one row past the frame to
  // take the corner too: left alone, the corner would gather the added rays frame by frame.
  draw_line(back_image.pixels, 0, FRAME_HEIGHT - 1, FRAME_WIDTH - 1, FRAME_HEIGHT - 1, 0);
  draw_line(back_image.pixels, FRAME_WIDTH - 1, 0, FRAME_WIDTH - 1, FRAME_HEIGHT, 0);
}
