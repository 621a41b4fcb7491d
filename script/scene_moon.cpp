#include "script/scene_moon.h"

#include <array>
#include <cstddef>

#include "core/rand15.h"
#include "geometry/mesh_pipeline.h"
#include "image/grid.h"
#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "image/gtex_saturate.h"
#include "image/gtex_transform.h"
#include "script/scene_math.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

template <size_t N>
constexpr std::array<float, N> in_float(const double (&times)[N]) {
  std::array<float, N> result{};
  for (size_t i = 0; i < N; ++i) result[i] = static_cast<float>(times[i]);
  return result;
}

constexpr auto GLITCH_TIMES_A = in_float(GLITCH_BEATS_A);
constexpr auto GLITCH_TIMES_B = in_float(GLITCH_BEATS_B);
constexpr float CAPTION_TIMES[] = {49.383f, 50.149f, 50.651f, 51.38f,  51.943f, 52.154f,
                                   57.41f,  58.125f, 58.646f, 59.371f, 61.02f};
constexpr int MOON_CAPTIONS = 10;

// The moon rolling up through a grain-flecked layer, the picture fading in and out over it,
// and the torus drawn twice: textured, then planar-mapped and added.
void draw_moon_part(float t) {
  gtex_scroll_v(layers[0], pictures[PIC_MOON], static_cast<int>((t - 33) * 45.7f));
  gtex_scroll_v(layers[2], pictures[PIC_GRAIN], rand15() % GRAIN_ROWS);
  gtex_add(layers[0], layers[2]);

  const Image& picture = pictures[PIC_INDIAN];
  if (t >= 34.114 && t < 36.114) {
    gtex_alpha_fade(layers[0], picture, static_cast<int>((t - 34.114) * 127.5));
  } else if (t >= 36.114 && t < 38) {
    gtex_alpha_blend(layers[0], picture);
  } else if (t >= 38 && t < 41) {
    gtex_alpha_fade(layers[0], picture, static_cast<int>(255 - (t - 38) * 85));
  }

  Mesh& torus = donut_mesh;
  torus.rotation = {t, 2 * t, t};
  mesh_transform(torus, 70 * wide_sin(0.75f * t) - 10, 20 * wide_cos(0.5f * t), 40);
  mesh_depth_sort(torus);
  mesh_project(torus, 336, torus_centre_y(t), 0.7f);
  mesh_draw_textured(layers[0], torus, pictures[PIC_B19]);
  gtex_fill(layers[1], 0);
  mesh_draw_planar_mapped(layers[1], torus, pictures[PIC_ZIGZAG_MATRIX2]);
  gtex_add(layers[0], layers[1]);

  // The part ends by fading its picture to black over its last half second.
  if (t >= 48.6f)
    gtex_crossfade(layers[0], black_image, layers[0], static_cast<int>((t - 48.6f) * 510));
}

// Two rippled texture layers added: a sliding one and a rotozoomed one.
void draw_grid_part(float t) {
  grid_set_uv(grids[0], 275 * wide_cos(0.3f * t), 180 * wide_sin(0.5f * t));
  grid_ripple(grids[0], 0.075f, 0, 6);
  grid_draw(layers[0], grids[0], pictures[PIC_B19]);
  grid_rotozoom(grids[1], 6 * wide_cos(t) + 2, 2 * wide_sin(t) + 10);
  grid_ripple(grids[1], 0.05f, 0, 3);
  grid_draw(layers[1], grids[1], pictures[PIC_TEXTURE]);
  gtex_add(layers[0], layers[1]);
}

int kick_in(std::span<const float> times, float t) {
  for (const float g : times) {
    if (g <= t && t < g + 0.25f) return static_cast<int>(25 - (t - g) * 100);
  }
  return -1;
}

}  // namespace

std::span<const float> glitch_times_a() { return GLITCH_TIMES_A; }
std::span<const float> glitch_times_b() { return GLITCH_TIMES_B; }
std::span<const float> caption_times() { return CAPTION_TIMES; }

int glitch_kick(float t) {
  const int kick = kick_in(GLITCH_TIMES_A, t);
  return kick >= 0 ? kick : kick_in(GLITCH_TIMES_B, t);
}

int moon_caption(float t) {
  if (t >= 54.5f && t < 57.41f) return -1;
  for (int k = 0; k < MOON_CAPTIONS; ++k) {
    if (CAPTION_TIMES[k] <= t && t < CAPTION_TIMES[k + 1]) return k;
  }
  return -1;
}

int torus_centre_y(float t) {
  if (t >= 37.4f && t < 38) return static_cast<int>(184 - (t - 37.4f) * 83.3333f);
  if (t >= 41.4f && t < 42) return static_cast<int>(194 - (t - 41.4f) * 83.3333f);
  return 144;
}

// The moon part until 49.1 s, the grid part after, then over the whole block the jitter
// kicks on the beat and the captions.
void scene_moon(float t) {
  if (t < 49.1) {
    draw_moon_part(t);
  } else {
    draw_grid_part(t);
  }
  gtex_copy(back_image, layers[0]);
  const int kick = glitch_kick(t);
  if (kick >= 0) gtex_jitter_x(back_image, layers[0], kick);
  const int caption = moon_caption(t);
  if (caption >= 0) gtex_alpha_blend(back_image, pictures[PIC_CAPTIONS + caption]);
}
