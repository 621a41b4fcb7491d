#include "script/scene_forest.h"

#include "core/rand15.h"
#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "image/gtex_filter.h"
#include "image/gtex_saturate.h"
#include "image/gtex_transform.h"
#include "image/video.h"
#include "script/scene_math.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

// Each plate holds for start <= t < end.
struct CreditsSpan {
  double start, end;
};
constexpr CreditsSpan CREDITS_SPANS[CREDITS_PLATES] = {
    {66, 68.5}, {69.5, 72}, {73, 75.5}, {76.5, 79}};

constexpr int CROP_SHAKE = 17;  // each edge of the crop wanders over this many pixels

// The clip's current frame: its top-left 256 x 144 pixels doubled into layers[2].
void draw_clip_frame() {
  video_frame(video_image, video_clock_next(video_clock));
  gtex_stretch(layers[2], video_image, 0, 0, 256, 144);
}

// A zoom smear circling the middle, a shaky crop of it, and half of the previous result kept
// in layers[3] as a trail.
void draw_shaken_clip(float t) {
  gtex_radial_zoom(layers[2], static_cast<int>(256 + 30 * wide_cos(8 * t)),
                   static_cast<int>(144 + 30 * wide_sin(8 * t)), -0.008);
  // One draw per edge, in this order.
  const int y1 = 268 - rand15() % CROP_SHAKE;
  const int x1 = 492 - rand15() % CROP_SHAKE;
  const int y0 = 20 + rand15() % CROP_SHAKE;
  const int x0 = 20 + rand15() % CROP_SHAKE;
  gtex_stretch(back_image, layers[2], x0, y0, x1, y1);
  gtex_average(back_image, layers[3], 1);
}

// The plate blurred into layers[2] and a copy shifted by a few random pixels into layers[1];
// the first is added, the second taken away, which leaves a trembling relief of the text.
void draw_credits(float t, const Image& plate) {
  gtex_blur_h(layers[2], plate, credits_blur_radius(t));
  gtex_scroll_v(layers[1], layers[2], rand15() % 8);
  gtex_scroll_h(layers[2], layers[1], rand15() % 4);
  gtex_add(back_image, layers[2]);
  gtex_sub(back_image, layers[1]);
}

}  // namespace

int credits_plate(float t) {
  for (int k = 0; k < CREDITS_PLATES; ++k) {
    if (t >= CREDITS_SPANS[k].start && t < CREDITS_SPANS[k].end) return k;
  }
  return -1;
}

int credits_blur_radius(float t) { return static_cast<int>(16 * wide_cos(4 * t) + 17); }

// The forest clip, doubled, smeared, shaken and trailed until 77.5 s, scattered pixels after;
// the credits plates over it, and a wandering light from 78 s.
void scene_forest(float t) {
  draw_clip_frame();
  if (t < 77.5) {
    draw_shaken_clip(t);
  } else {
    gtex_jitter_xy(back_image, layers[2], 2);
  }
  const int plate = credits_plate(t);
  if (plate >= 0) draw_credits(t, pictures[PIC_CREDITS + plate]);
  if (t >= 78) {
    gtex_add_sprite(back_image, pictures[PIC_LIGHT],
                    static_cast<int>(70 * wide_sin(t) + 156 - 30 * wide_sin(2 * t)),
                    static_cast<int>(70 * wide_cos(1.2 * t) + 60 * wide_sin(t) + 44), 255);
  }
}
