#include "driver/demo_main.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/error_report.h"
#include "driver/hand_on.h"
#include "driver/startup.h"
#include "image/gtex_copy.h"
#include "image/video.h"
#include "platform/demo_clock.h"
#include "platform/display_library.h"
#include "platform/message_box.h"
#include "platform/music.h"
#include "platform/quit.h"
#include "script/show_data.h"
#include "script/timeline.h"

int demo_main(const DisplayLayer& layer, const ShowPaths& paths) {
  // The calendar time seeds everything random, so every run of the show differs a little.
  const auto seed = static_cast<uint32_t>(std::time(nullptr));
  if (!show_start(layer, paths.data, seed, paths.timing_log)) return 1;
  show_begin(paths.data);
  run_frame_loop(layer);
  quit_sequence();
}

void show_begin(const std::string& root) {
  time_marks.count = 0;
  clock_start();
  music_init();
  music_play((root + "/" + MUSIC_FILE).c_str());
  clock_install_output(music_output_position);
  clock_start();
}

bool show_start(const DisplayLayer& layer, const std::string& root, uint32_t seed,
                const std::string& timing_log) {
  // Failures found while drawing (the clip) reach the person watching as a message box.
  error_report_install(show_error_box);
  if (layer.open_display("tolvek", FRAME_WIDTH, SCREEN_HEIGHT) == 0) {
    // Whatever open_display obtained (a mode switch, a window) is given back before leaving.
    layer.close_display();
    std::printf("Error initializing display!\n");
    if (display_failure()[0] != '\0') std::fprintf(stderr, "tolvek: %s\n", display_failure());
    return false;
  }
  // Shown at once, even when standard output is a pipe or a file.
  std::printf("%s\n", FLASH_WARNING);
  std::fflush(stdout);
  quit_setup({release_show_images, layer.close_display, timing_log});
  // Start-up failures end the process from inside the loaders; the screen is given back on
  // every way out (closing twice is harmless).
  std::atexit(layer.close_display);
  build_show_data(root, seed);

  // The intro frame: the only one before the clock starts, and the first chance to quit.
  gtex_copy(back_image, pictures[PIC_INTROSCREEN]);
  gtex_copy_letterbox(screen_image, back_image);
  layer.present_frame(screen_image.pixels);

  video_image = video_open((root + "/" + VIDEO_CLIP).c_str());
  return true;
}

void run_frame_pass(const DisplayLayer& layer) {
  clock_update();
  scene_step();
  if (mark_requested == 1) {
    record_time_mark(demo_clock.time, music_position(), clock_follow.audible / 1e9);
  }
  hand_on_frame(demo_clock.time);
  layer.present_frame(screen_image.pixels);
}

void run_frame_loop(const DisplayLayer& layer) {
  while (demo_clock.time < SHOW_LENGTH) run_frame_pass(layer);
}

void record_time_mark(float time, double music_time, double heard_time) {
  mark_requested = 0;
  if (time_marks.count >= MAX_TIME_MARKS) return;
  time_marks.times[time_marks.count] = time;
  time_marks.music_times[time_marks.count] = music_time;
  time_marks.heard_times[time_marks.count] = heard_time;
  ++time_marks.count;
}
