#include "driver/startup.h"

#include "driver/manifest.h"
#include "image/gtex_png.h"

Image screen_image;
Image back_image;
Image intro_image;
Image video_image;

void build_show_data() {
  manifest_require(DATA_ROOT);
  gtex_init();
  screen_image = gtex_create(FRAME_WIDTH, SCREEN_HEIGHT, 0);
  back_image = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  // The manifest holds the intro to the work area's size, which its copy into it relies on.
  intro_image = gtex_load_png(INTRO_PICTURE);
}

void release_show_images() {
  gtex_free(screen_image);
  gtex_free(back_image);
  gtex_free(intro_image);
  gtex_free(video_image);
}
