#include "driver/startup.h"

#include <cstdio>
#include <cstdlib>

#include "image/gtex_png.h"

Image screen_image;
Image back_image;
Image intro_image;

void build_show_data() {
  gtex_init();
  screen_image = gtex_create(FRAME_WIDTH, SCREEN_HEIGHT, 0);
  back_image = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  intro_image = gtex_load_png(INTRO_PICTURE);
  const std::string error = intro_picture_error(INTRO_PICTURE, intro_image);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
}

void release_show_images() {
  gtex_free(screen_image);
  gtex_free(back_image);
  gtex_free(intro_image);
}

// The intro is copied as a run of pixels into the work area, so it may hold no more pixels
// than the work area has; a larger one would overrun it.
std::string intro_picture_error(const char* path, Image picture) {
  if (picture.count <= FRAME_WIDTH * FRAME_HEIGHT) return {};
  char reason[160];
  std::snprintf(reason, sizeof reason, ": picture is %dx%d, more pixels than the %dx%d frame",
                picture.width, picture.height, FRAME_WIDTH, FRAME_HEIGHT);
  return path + std::string(reason);
}
