#include "script/scene_desk.h"

#include <cmath>

#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "image/gtex_transform.h"
#include "image/lineset.h"
#include "script/scene_math.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

constexpr double MORPH_CYCLE = 18.849555924;  // 6 pi: six drawings, pi seconds each
constexpr int MORPH_PHASES = 6;
constexpr double PHASE_BOUNDS[MORPH_PHASES + 1] = {
    0, 3.141592654, 6.283185307, 9.424777962, 12.566370616, 15.70796327, 18.849555924};

// The drawings as the morph visits them, by their place in line_sets (the stored drawings
// are line_sets[1..6] in stored order): S1..S6 are stored drawings 1, 2, 4, 5, 3, 6.
constexpr int S1 = 1, S2 = 2, S3 = 4, S4 = 5, S5 = 3, S6 = 6;

// Even phases run from their first drawing (f = 1) to their second, odd phases back from
// the second to the first, so each phase starts where the previous one ended.
constexpr int PHASE_PAIRS[MORPH_PHASES][2] = {{S1, S2}, {S3, S2}, {S3, S4},
                                              {S5, S4}, {S5, S6}, {S1, S6}};

constexpr int ERASER_COLUMN = 397;
constexpr int ERASER2_COLUMN = 395;
constexpr uint32_t WHITE = 0x00FFFFFF;

// Two text strips down the right side of the desk, the second running the other way with
// everything white in it left out.
void draw_strips(float t) {
  gtex_scroll_v_strip(back_image, pictures[PIC_ERASER], ERASER_COLUMN, static_cast<int>(40 * t));
  gtex_fill(layers[1], WHITE);
  gtex_scroll_v_strip(layers[1], pictures[PIC_ERASER2], ERASER2_COLUMN, static_cast<int>(20 * t));
  gtex_flip_v(layers[1]);
  gtex_copy_key_rgb(back_image, layers[1], 255, 255, 255);
}

}  // namespace

float desk_morph_phase(float t) { return static_cast<float>(std::fmod(t, MORPH_CYCLE)); }

DeskMorph desk_morph(float m) {
  const float f = static_cast<float>((math_sin(m + 1.570796327) + 1) * 0.5);
  for (int phase = 0; phase < MORPH_PHASES; ++phase) {
    if (m >= PHASE_BOUNDS[phase] && m < PHASE_BOUNDS[phase + 1]) {
      return {PHASE_PAIRS[phase][0], PHASE_PAIRS[phase][1], f};
    }
  }
  // fmod keeps m below 6 pi; should the float round up onto the last bound, the morph stays
  // in the last phase, which ends on S1.
  return {S1, S6, f};
}

// The desk picture, the two strips and the black line drawing morphing between the six
// stored drawings.
void scene_desk(float t) {
  gtex_copy(back_image, pictures[PIC_DESK]);
  draw_strips(t);
  const DeskMorph morph = desk_morph(desk_morph_phase(t));
  LineSet& current = line_sets[0];
  lineset_lerp(current, line_sets[morph.a], line_sets[morph.b], morph.f);
  lineset_draw(back_image, current, 0);
}
