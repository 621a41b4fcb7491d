/*
 * Plays the show at times the caller picks instead of a real clock: render_start runs the
 * programs' start-up and makes read_clip_ticks the clip's tick source, render_scene writes each
 * time into demo_clock and clip_ticks before scene_step, and the range and series helpers choose
 * the times, replaying history steps from 0.
 */
#include "driver/render_show.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "driver/demo_main.h"
#include "driver/hand_on.h"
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
  // The saved duplicate lets restore_stdout put the real output back; if dup fails it is -1 and
  // restore only flushes.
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
  // The memory display always opens, so start-up either succeeds or ends the process.
  render_start_on(windowed::display_layer, root, seed, verbose);
}

void render_start_on(const DisplayLayer& layer, const std::string& root, uint32_t seed,
                     bool verbose) {
  const int saved = verbose ? -1 : silence_stdout();
  const bool opened = show_start(layer, root, seed);
  if (!verbose) restore_stdout(saved);
  if (!opened) std::exit(1);
  // Only after a start that succeeded; clock_time is reset so the first render_scene step is
  // measured from 0.
  video_install_tick_reader(read_clip_ticks);
  clock_start();
  clock_time = 0;
}

void render_scene(double time) {
  demo_clock.previous = demo_clock.time;
  demo_clock.time = static_cast<float>(time);
  demo_clock.step = static_cast<float>(time - clock_time);
  clock_time = time;
  // Rounded, so that the same moment reached by different sums of frame steps reads the same ms.
  clip_ticks = static_cast<uint32_t>(std::lround(time * 1000));
  scene_step();
}

int render_frame(double time) {
  render_scene(time);
  return hand_on_frame(time);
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

std::string series_problem(const std::vector<double>& times, int fps) {
  for (size_t i = 0; i + 1 < times.size(); ++i) {
    if (times[i + 1] <= times[i]) return "the times must ascend";
    // A time off the grid fails because rounding it to a whole step and back does not give it
    // again; the last time is exempt, as nothing is drawn after it.
    if (std::round(times[i] * fps) / fps != times[i]) {
      return "every time before the last must be a whole number of steps 1/fps";
    }
  }
  return {};
}

int series_step(FrameSeries& series) {
  const double wanted = series.times[series.next_time];
  const double step = series.next_step / double(series.fps);
  // Steps strictly below the wanted time are history; the wanted frame is drawn at its own time
  // and counts as a step only when it lies exactly on the grid, so that step is not drawn a second
  // time as history.
  if (step < wanted) {
    render_frame(step);
    ++series.next_step;
    return -1;
  }
  render_frame(wanted);
  if (step == wanted) ++series.next_step;
  return static_cast<int>(series.next_time++);
}

bool series_done(const FrameSeries& series) { return series.next_time == series.times.size(); }
