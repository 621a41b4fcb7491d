// The show on a fixed-step clock, beside run_frame_loop's real one: the programs' start-up on
// the memory display, with no window and no sound device, and a demo clock the caller advances,
// so that any frame can be drawn again exactly. Everything random goes through one seeded
// generator. demo_render, the golden frames and the allocation check all play the show here.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t RENDER_DEFAULT_SEED = 1;
inline constexpr int RENDER_DEFAULT_FPS = 60;

// The start-up of the programs with the data folder `root` and the random seed; its traces
// reach standard output only when `verbose`. A data tree that does not pass the manifest ends
// the process with one line and status 1.
void render_start(const std::string& root, uint32_t seed, bool verbose);

// Draws the frame at demo time `time` (seconds) into back_image: the clock takes the time and
// the step from the previous frame, the clip's tick count reads the same time in ms, and the
// scene step runs.
void render_frame(double time);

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
