#include "driver/demo_main.h"

#include <cstdio>
#include <cstdlib>

#include "driver/startup.h"
#include "image/gtex_copy.h"
#include "image/video.h"
#include "platform/demo_clock.h"
#include "platform/display_library.h"
#include "platform/music.h"
#include "platform/quit.h"

int demo_main(const DisplayLayer& layer) {
  if (layer.open_display("tolvek", FRAME_WIDTH, SCREEN_HEIGHT) == 0) {
    // Whatever open_display obtained (a mode switch, a window) is given back before leaving.
    layer.close_display();
    std::printf("Error initializing display!\n");
    if (display_failure()[0] != '\0') std::fprintf(stderr, "tolvek: %s\n", display_failure());
    return 1;
  }
  quit_setup({release_show_images, layer.close_display});
  // Start-up failures end the process from inside the loaders; the screen is given back on
  // every way out (closing twice is harmless).
  std::atexit(layer.close_display);
  build_show_data();

  // The intro frame: the only one before the clock starts, and the first chance to quit.
  gtex_copy(back_image, intro_image);
  gtex_copy_letterbox(screen_image, back_image);
  layer.present_frame(screen_image.pixels);

  video_image = video_open(VIDEO_CLIP);
  time_marks.count = 0;
  clock_start();
  // The sound system and the music stream start between the two clock starts, so that demo
  // time 0 is the moment the music began.
  music_init();
  music_play(MUSIC_FILE);
  clock_start();
  run_frame_loop(layer);
  quit_sequence();
}

void run_frame_loop(const DisplayLayer& layer) {
  while (demo_clock.time < SHOW_LENGTH) {
    clock_update();
    // The scene step of the timeline draws into back_image here.
    if (mark_requested == 1) record_time_mark(demo_clock.time);
    gtex_copy_letterbox(screen_image, back_image);
    layer.present_frame(screen_image.pixels);
  }
}

void record_time_mark(float time) {
  mark_requested = 0;
  if (time_marks.count < MAX_TIME_MARKS) time_marks.times[time_marks.count++] = time;
}
