// A one-line progress bar on standard error while a long capture runs: frames done, frames per
// second and the time left. It draws only when standard error is a terminal, and at most a few
// times a second.
#pragma once

#include <chrono>
#include <string>

struct Progress {
  int total = 0;
  bool shown = false;                             // standard error is a terminal
  std::chrono::steady_clock::time_point drawn{};  // when the line was last drawn
  int drawn_done = 0;                             // frames done then
  double fps = 0;  // frames per second, smoothed over the last few seconds
};

Progress progress_start(int total);
// Redraws the line for `done` frames if enough time has passed since the last time.
void progress_update(Progress& progress, int done);
// Draws the line for `done` frames a last time and ends it.
void progress_end(Progress& progress, int done);

// The line for `done` of `total` frames at `fps` frames a second (0: not known yet), e.g.
// "[#########.....................]  4520/14580 frames  140.2 fps  1:12 left".
std::string progress_line(int done, int total, double fps);
