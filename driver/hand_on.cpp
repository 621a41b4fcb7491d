/*
 * Holds the process's single FlashLimiter. Calm mode counts as on exactly when the limiter's
 * tracker has a nonzero count, so the default-constructed limiter means off and calm_start
 * allocates it at most once.
 */
#include "driver/hand_on.h"

#include "driver/startup.h"
#include "image/flash_limit.h"
#include "image/gtex_copy.h"
#include "script/show_data.h"

namespace {

FlashLimiter limiter;

}  // namespace

void calm_start() {
  if (!calm_on()) limiter = flash_limiter_create(FRAME_WIDTH, FRAME_HEIGHT);
}

bool calm_on() { return limiter.tracker.count > 0; }

int hand_on_frame(double time) {
  if (!calm_on()) {
    gtex_copy_letterbox(screen_image, back_image);
    return FLASH_FULL_WEIGHT;
  }
  return flash_limit(limiter, shown_picture(), back_image, flash_time_us(time));
}

Image shown_picture() {
  // The view shares screen_image's memory and skips the letterbox rows (4 bytes per pixel), so the
  // limiter writes straight into the shown rows.
  constexpr int32_t offset = LETTERBOX_ROW * FRAME_WIDTH;
  Image picture = screen_image;
  picture.pixels += offset;
  picture.bytes += offset * 4;
  picture.height = FRAME_HEIGHT;
  picture.count = FRAME_WIDTH * FRAME_HEIGHT;
  picture.byteCount = picture.count * 4;
  return picture;
}
