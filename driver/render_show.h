// The show on a fixed-step clock, beside run_frame_loop's real one: the programs' start-up on
// the memory display, with no window and no sound device, and a demo clock the caller advances,
// so that any frame can be drawn again exactly. Everything random goes through one seeded
// generator. demo_render, the golden frames and the allocation check all play the show here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/present.h"

inline constexpr uint32_t RENDER_DEFAULT_SEED = 1;
inline constexpr int RENDER_DEFAULT_FPS = 60;

// The start-up of the programs with the data folder `root` and the random seed; its traces
// reach standard output only when `verbose`. A data tree that does not pass the manifest ends
// the process with one line and status 1.
void render_start(const std::string& root, uint32_t seed, bool verbose);

// The same start-up presenting through `layer`, on the display library and window system
// already installed (the browser's page shows the frames it is given on its canvas); a display
// that does not open ends the process with status 1.
void render_start_on(const DisplayLayer& layer, const std::string& root, uint32_t seed,
                     bool verbose);

// Draws the frame at demo time `time` (seconds) into back_image: the clock takes the time and
// the step from the previous frame, the clip's tick count reads the same time in ms, and the
// scene step runs.
void render_scene(double time);

// render_scene, then the hand-on of the programs: the frame a viewer sees is then
// shown_picture() (driver/hand_on.h). Returns the weight the limiter gave the frame.
int render_frame(double time);

// A range of frames: the history frames k / fps below `start`, which the wanted frames need
// (trails, simulations, the clip's clock), then the wanted frames start + j / fps below `end`.
struct FrameRange {
  double start = 0;
  double end = 0;
  int fps = RENDER_DEFAULT_FPS;
};

double range_time(const FrameRange& range, int j);
int range_frame_count(const FrameRange& range);

// How many history frames the range needs.
int history_frame_count(const FrameRange& range);

// Plays the history frames of the range.
void render_history(const FrameRange& range);

// Wanted frames drawn in one run, each the frame a run for it alone draws at its time T: the
// history steps k / fps below T, then T. So every time before the last must lie on the step
// grid (k / fps exactly), where the run plays a step anyway; a time off the grid would add a
// step that the later frames' history lacks.
struct FrameSeries {
  std::vector<double> times;  // ascending
  int fps = RENDER_DEFAULT_FPS;
  size_t next_time = 0;  // index of the next wanted time
  int next_step = 0;     // the next history step k
};

// Empty when `times` can be drawn in one run at `fps`, else the reason.
std::string series_problem(const std::vector<double>& times, int fps);

// Plays the series' next step: a history step below the next wanted time (returns -1), or the
// wanted frame itself (returns its index). Only while series_done is false.
int series_step(FrameSeries& series);

bool series_done(const FrameSeries& series);
