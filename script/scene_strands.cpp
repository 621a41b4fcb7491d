#include "effects/strands.h"
#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

constexpr int FIRST_STRAND_CAPTION = 10;  // text11, text12, text13 of the caption group
constexpr int STRAND_CAPTIONS = 3;

// Three captions, each fading in over one second from `start`; only the last one stays.
void draw_captions(float t) {
  const Image* captions = &pictures[PIC_CAPTIONS + FIRST_STRAND_CAPTION];
  for (int k = 0; k < STRAND_CAPTIONS; ++k) {
    const int start = 206 + k;
    if (t >= start && t < start + 1) {
      gtex_alpha_fade(back_image, captions[k], static_cast<int>((t - start) * 255));
    }
  }
  if (t >= 209) gtex_alpha_blend(back_image, captions[STRAND_CAPTIONS - 1]);
}

}  // namespace

// A white page with the captions, and the hanging strands drawn over it: the simulation steps
// once a frame and the roots' phase keeps turning from wherever it stood.
void scene_strands(float t) {
  gtex_fill(back_image, 0x00FFFFFF);
  draw_captions(t);
  strands_frame(back_image.pixels, strand_phase);
}
