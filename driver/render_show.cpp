#include "driver/render_show.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "driver/demo_main.h"
#include "image/video.h"
#include "platform/demo_clock.h"
#include "platform/display_library_memory.h"
#include "platform/window_system_scripted.h"
#include "platform/windowed/display_windowed.h"
#include "script/timeline.h"

namespace {

double clock_time = 0;  // the demo time of the last frame, unrounded
uint32_t clip_ticks = 0;

uint32_t read_clip_ticks() { return clip_ticks; }

// Points standard output at /dev/null until restore_stdout, for quiet start-ups.
int silence_stdout() {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  return saved;
}

void restore_stdout(int saved) {
  std::fflush(stdout);
  if (saved < 0) return;
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

}  // namespace

void render_start(const std::string& root, uint32_t seed, bool verbose) {
  memory_display_reset();
  scripted_window_reset();
  const int saved = verbose ? -1 : silence_stdout();
  // The memory display always opens, so start-up either succeeds or ends the process.
  show_start(windowed::display_layer, root, seed);
  if (!verbose) restore_stdout(saved);
  video_install_tick_reader(read_clip_ticks);
  clock_start();
  clock_time = 0;
}

void render_frame(double time) {
  demo_clock.previous = demo_clock.time;
  demo_clock.time = static_cast<float>(time);
  demo_clock.step = static_cast<float>(time - clock_time);
  clock_time = time;
  // Rounded, so that the same moment reached by different sums of frame steps reads the same ms.
  clip_ticks = static_cast<uint32_t>(std::lround(time * 1000));
  scene_step();
}

double range_time(const FrameRange& range, int j) { return range.start + j / double(range.fps); }

int range_frame_count(const FrameRange& range) {
  int count = 0;
  while (range_time(range, count) < range.end) ++count;
  return count;
}

int history_frame_count(const FrameRange& range) {
  int count = 0;
  while (count / double(range.fps) < range.start) ++count;
  return count;
}

void render_history(const FrameRange& range) {
  const int count = history_frame_count(range);
  for (int k = 0; k < count; ++k) render_frame(k / double(range.fps));
}
