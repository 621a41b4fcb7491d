#include "image/flash_limit.h"

#include "image/gtex_copy.h"

FlashLimiter flash_limiter_create(int width, int height) {
  return {flash_tracker_create(width, height), gtex_create(width, height, 0)};
}

void flash_limiter_free(FlashLimiter& limiter) {
  flash_tracker_free(limiter.tracker);
  gtex_free(limiter.trial);
}

void flash_blend(Image out, Image last, Image next, int weight) {
  // Red and blue share a word, green has its own: with weights summing to 256 a lane peaks at
  // 255 * 256, below 65536.
  const uint32_t wn = static_cast<uint32_t>(weight), wl = 256 - wn;
  for (int32_t i = 0; i < out.count; ++i) {
    const uint32_t a = last.pixels[i], b = next.pixels[i];
    const uint32_t red_blue = (((a & 0x00FF00FF) * wl + (b & 0x00FF00FF) * wn) >> 8) & 0x00FF00FF;
    const uint32_t green = (((a & 0x0000FF00) * wl + (b & 0x0000FF00) * wn) >> 8) & 0x0000FF00;
    out.pixels[i] = red_blue | green;
  }
}

// The largest weight that keeps the picture under the limit, by halving: weight 0 (the last
// frame again) adds no transition, so it is always safe.
int flash_limit(FlashLimiter& limiter, Image out, Image next, int32_t time_us) {
  FlashTracker& tracker = limiter.tracker;
  flash_measure(tracker, next);
  if (!flash_over_limit(flash_trial(tracker, time_us))) {
    gtex_copy(out, next);
    flash_commit(tracker, time_us);
    return FLASH_FULL_WEIGHT;
  }
  int safe = 0, unsafe = FLASH_FULL_WEIGHT;
  while (unsafe - safe > 1) {
    const int weight = (safe + unsafe) / 2;
    flash_blend(limiter.trial, out, next, weight);
    flash_measure(tracker, limiter.trial);
    (flash_over_limit(flash_trial(tracker, time_us)) ? unsafe : safe) = weight;
  }
  flash_blend(out, out, next, safe);
  flash_measure(tracker, out);
  flash_commit(tracker, time_us);
  return safe;
}
