#include "script/scene_alien_captions.h"

#include "image/gtex_blend.h"
#include "script/scenes.h"
#include "script/show_data.h"

namespace {

// Each row holds for start <= t < end; the level rises from 0 or falls from 255 at 127.5 a
// second from the row's start.
struct CaptionFade {
  double start, end;
  int caption;
  bool rising;
};
constexpr CaptionFade CAPTION_FADES[] = {
    {113, 115, 0, true}, {115, 117, 0, false}, {117, 119, 1, true}, {119, 121, 1, false},
    {121, 123, 2, true}, {123, 125, 2, false}, {125, 127, 3, true}, {127, 129, 3, false},
};

}  // namespace

AlienCaption alien_caption(float t) {
  for (const CaptionFade& fade : CAPTION_FADES) {
    if (t < fade.start || t >= fade.end) continue;
    const int level = fade.rising ? static_cast<int>((t - fade.start) * 127.5)
                                  : static_cast<int>(255 - (t - fade.start) * 127.5);
    return {fade.caption, level};
  }
  return {-1, 0};
}

// The caption of the moment faded over the desk.
void scene_alien_captions(float t) {
  const AlienCaption shown = alien_caption(t);
  if (shown.caption >= 0) {
    gtex_alpha_fade(back_image, pictures[PIC_ALIEN_TEXTS + shown.caption], shown.level);
  }
}
